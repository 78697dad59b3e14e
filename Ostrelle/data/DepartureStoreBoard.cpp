// What the board shows at a moment: rows, title, badge and footers.
#include "DepartureStore.h"

#include "DepartureStoreFormatters.h"
#include "L.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString metro = QStringLiteral("metro");
const QString christmas = QStringLiteral("christmas");
const QString lessThanAMinute = QStringLiteral("<1");

// A departure counts as upcoming until a second after its time.
constexpr qint64 graceMs = 1000;
// Instants here are milliseconds since the epoch, so differences must be divided by this before
// they are shown.
constexpr qint64 msPerMinute = 60'000;

bool isMetroRoute(const Departure &departure)
{
    const auto type = departure.route.type;
    return type == 1 || type == 401 || type == 402;
}

// The code's user-perceived characters: their count, and the last one.
// Platform codes are short and almost always plain ASCII, which needs no
// boundary finder.
std::pair<qsizetype, QString> graphemeCountAndLast(const QString &code)
{
    // Combining marks begin at U+0300, so below it a code unit can be taken as a whole character.
    // An empty code passes too and gives a count of 0 with an empty text.
    const bool plain = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x300; });
    if (plain)
        return {code.size(), code.right(1)};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, code);
    qsizetype count = 0;
    qsizetype lastStart = 0;
    qsizetype start = 0;
    // start is where the character being scanned begins, lastStart where the one just closed
    // began. For a letter followed by a letter with one combining mark the boundaries are 1 and 3,
    // so the count is 2 and lastStart ends at 1.
    while (finder.toNextBoundary() != -1) {
        ++count;
        lastStart = start;
        start = finder.position();
    }
    return {count, code.mid(lastStart)};
}

} // namespace

QList<Departure> DepartureStore::upcoming(const QDateTime &now) const
{
    // The comparison below is strict: a departure exactly 1000 ms old is out, one 999 ms old is
    // in. boardContent() applies the same limit, and the two must change together.
    const qint64 after = now.toMSecsSinceEpoch() - graceMs;
    QList<Departure> result;
    // setDepartures() fills m_departureTimes in step with m_departures, so one index serves both
    // lists.
    for (size_t i = 0; i < m_departureTimes.size(); ++i) {
        if (m_departureTimes[i] > after)
            result.append(m_departures[qsizetype(i)]);
    }
    return result;
}

// With several platforms on the board no single badge fits, so there is none. Otherwise a metro
// platform prefers a line name, and the platform code is the fallback.
std::optional<QString> DepartureStore::boardBadge() const
{
    if (!m_additional.isEmpty())
        return std::nullopt;
    const bool isMetro = m_platformType == metro;
    if (isMetro) {
        // Searches the whole stored list, departed entries included, so the badge does not depend
        // on the current time.
        const auto first = std::find_if(m_departures.begin(), m_departures.end(), isMetroRoute);
        if (first != m_departures.end() && first->route.shortName)
            return first->route.shortName;
    }
    if (m_platformCode && !m_platformCode->isEmpty()) {
        const auto [count, last] = graphemeCountAndLast(*m_platformCode);
        // Off the metro a code of one or two characters is shown whole: "12" stays "12", while
        // "123" becomes "3". On the metro "12" becomes "2".
        if (!isMetro && count < 3)
            return m_platformCode;
        return last;
    }
    return std::nullopt;
}

// Null until a time zone is known. The store owns the result, and a later call may replace it, so
// callers must not keep the pointer.
const DepartureStore::Formatters *DepartureStore::boardFormatters() const
{
    if (!m_timeZone)
        return nullptr;
    const bool czech = L::isCzech();
    // Zone and language are fixed when a Formatters is made, so a change of either needs a new
    // one.
    if (!m_formatters || m_formatters->zone() != *m_timeZone || m_formatters->isCzech() != czech)
        m_formatters = std::make_unique<Formatters>(*m_timeZone, czech);
    return m_formatters.get();
}

BoardContent DepartureStore::boardContent(const QDateTime &now, std::optional<int> rows) const
{
    static const QString noConnectionCzech = QStringLiteral("Bez spojení");
    static const QString noConnectionEnglish = QStringLiteral("No connection");
    static const QString departuresCzech = QStringLiteral("Odjezdy");
    static const QString departuresEnglish = QStringLiteral("Departures");

    const Formatters *formatters = boardFormatters();
    const int count = rows ? std::max(*rows, 0) : m_rowCount;
    const qint64 nowMs = now.toMSecsSinceEpoch();

    QList<BoardContent::Row> out;
    // Times are in ascending order, so the first rows that pass the limit are the next to leave.
    for (size_t i = 0; i < m_departureTimes.size() && out.size() < count; ++i) {
        const qint64 time = m_departureTimes[i];
        if (time <= nowMs - graceMs)
            continue;
        const Departure &departure = m_departures[qsizetype(i)];
        // 90 s gives 1, while 59 s and half a second past both give 0 and show as "<1". From 60
        // minutes on the row shows the clock time, or the bare minutes without a zone.
        const qint64 minutes = (time - nowMs) / msPerMinute; // truncated toward zero
        BoardContent::Row row;
        if (minutes < 60)
            row.minutes = minutes <= 0 ? lessThanAMinute : QString::number(minutes);
        else
            row.minutes = formatters ? formatters->clock(time) : QString::number(minutes);
        row.line = departure.route.shortName.value_or(QString());
        row.destination = departure.trip.headsign.value_or(QString());
        // out is empty only while the first row is being built, so the demo marks that row alone.
        const bool demo = m_demoChristmas && out.isEmpty();
        const auto &vehicle = departure.trip.vehicle;
        row.marked = vehicle && vehicle->theme ? *vehicle->theme == christmas || demo : demo;
        out.append(std::move(row));
    }
    // A failed request leaves the stored departures in place, so the error row appears only once
    // none of them is left to show.
    if (out.isEmpty() && m_lastError)
        out.append(BoardContent::Row{QString(), L::pick(noConnectionCzech, noConnectionEnglish), QString(), false});

    const bool mixedStops = std::any_of(m_additional.begin(), m_additional.end(),
                                        [this](const StopSearchResult &p) { return p.displayName != m_stopName; });
    const QString title = mixedStops ? L::pick(departuresCzech, departuresEnglish) : m_stopName;
    return BoardContent(title, boardBadge(), std::move(out), formatters ? formatters->date(nowMs) : QString(),
                        formatters ? formatters->clock(nowMs) : QString(), count);
}
