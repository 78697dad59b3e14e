/*
 * Builds the menu as plain data: a flat list of rows computed from one State, with no widget
 * touched. State::of fills the part that comes from the store, the caller sets the remaining
 * flags, and rows() then appends from top to bottom through the small item and check helpers.
 * Times are measured from the state's own `now`, so the rows of one menu agree with each other.
 * departureReading and refreshWhenStale go to the store itself instead, for a row chosen later and
 * for a menu about to open.
 */
#include "StatusMenu.h"

#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "L.h"

namespace StatusMenu {
namespace {

// The result is a reference and may refer to an argument, often a temporary: use or copy it within
// the same full expression, as the callers here do.
const QString &tr2(const QString &czech, const QString &english)
{
    return L::pick(czech, english);
}

Row item(const QString &title, Command command, QKeySequence shortcut = {})
{
    Row row;
    row.title = title;
    row.command = command;
    row.shortcut = std::move(shortcut);
    return row;
}

// An engaged `checked` makes this a check mark row even when `on` is false; rows from item() leave
// it empty and get no mark at all.
Row check(const QString &title, Command command, bool on)
{
    Row row = item(title, command);
    row.checked = on;
    return row;
}

} // namespace

// Fields not set here keep their defaults (board visible, vehicles shown, no updater) until the
// caller overrides them.
State State::of(const DepartureStore &store, const QDateTime &now)
{
    State state;
    state.stopName = store.stopName();
    for (const StopSearchResult &platform : store.additional())
        state.additionalNames.append(platform.displayName);
    state.badge = store.boardBadge();
    state.zone = store.timeZone();
    state.upcoming = store.upcoming(now);
    state.now = now;
    state.rowCount = store.rowCount();
    // The flag is separate from the badge, so a sibling without a badge still gets its row.
    if (const auto next = store.nextSibling()) {
        state.hasNextSibling = true;
        state.nextSiblingBadge = next->badge();
    }
    return state;
}

QKeySequence fullScreenKeys()
{
    return QKeySequence(Qt::Key_F11);
}

QKeySequence settingsKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Comma);
}

QKeySequence quitKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

QString clock(const QDateTime &time, const std::optional<QTimeZone> &zone)
{
    // The instant stays the same, only its wall clock reading changes: 07:05 UTC in a zone two
    // hours ahead gives "9:05".
    const QDateTime local = time.toTimeZone(zone ? *zone : QTimeZone::systemTimeZone());
    // Fixed digits, whatever the user's locale: hour without a leading zero.
    return QString::number(local.time().hour()) + u':'
        + QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString timeText(const QDateTime &time, const std::optional<QTimeZone> &zone, const QDateTime &now)
{
    // Whole minutes, cut toward zero.
    const qint64 minutes = now.msecsTo(time) / 1000 / 60;
    // Also catches departures already past, whose difference is negative. 59 s gives 0 and lands
    // here, 119 s gives "1 min", 59 min 59 s still "59 min", and 60 min goes on to the clock.
    if (minutes <= 0)
        return QStringLiteral("<1 min");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    return clock(time, zone);
}

QString departureTitle(const Departure &departure, const std::optional<QTimeZone> &zone, const QDateTime &now)
{
    // The departure must have a time, as it is dereferenced unchecked; rows() tests that first. A
    // missing line name or headsign becomes empty text and the separators stay.
    return departure.route.shortName.value_or(QString()) + QStringLiteral("  ")
        + departure.trip.headsign.value_or(QString()) + QStringLiteral("  \u00b7  ")
        + timeText(*departure.time(), zone, now);
}

QString headerTitle(const State &state)
{
    // Compared by display name: further platforms named like the stop keep its name as the title,
    // a single different one switches to the general word. With no additional platforms the stop's
    // name stays.
    const bool manyStops = std::any_of(state.additionalNames.cbegin(), state.additionalNames.cend(),
                                       [&](const QString &name) { return name != state.stopName; });
    QString title = manyStops ? tr2(QStringLiteral("Odjezdy"), QStringLiteral("Departures")) : state.stopName;
    if (state.badge)
        title += u' ' + *state.badge;
    return title;
}

std::optional<QString> departureReading(const DepartureStore &store, const QString &departureID, const QDateTime &now)
{
    // Searches a list computed afresh, so the sentence follows the store's current entry for that
    // identity and may differ from the title the row was showing.
    for (const Departure &departure : store.upcoming(now)) {
        if (departure.id == departureID)
            return BoardSpeech::departureSentence(departure, store.timeZone(), now);
    }
    return std::nullopt;
}

void refreshWhenStale(DepartureStore &store)
{
    if (!store.isActive())
        store.refreshIfStale();
}

QList<Row> rows(const State &state)
{
    QList<Row> rows;
    Row header;
    header.title = headerTitle(state);
    // It is the absent command that marks a line of information: the tray then keeps its action
    // enabled and does not apply this flag.
    header.enabled = false;
    rows.append(header);

    if (state.screenReader) {
        // The smaller of the two counts: with rowCount 4 and two departures, two rows. The
        // explicit type is needed because rowCount is an int and the list's size is not.
        for (qsizetype i = 0; i < std::min<qsizetype>(state.rowCount, state.upcoming.size()); ++i) {
            const Departure &departure = state.upcoming[i];
            Row row = item(BoardSpeech::departureSentence(departure, state.zone, state.now), Command::readDeparture);
            // Comes back through the tray action's data when the row is chosen, and is what
            // departureReading looks up.
            row.departureID = departure.id;
            rows.append(row);
        }
        // Added even when nothing is upcoming, so the board can still be read aloud.
        Row read = item(tr2(QStringLiteral("Přečíst odjezdy"), QStringLiteral("Read Departures")), Command::readBoard);
        read.globalKeys = state.readAloudKeys;
        rows.append(read);
    } else if (!state.upcoming.isEmpty() && state.upcoming.first().time()) {
        // Only the first departure is considered: if it has no time the line is left out, and a
        // later one does not take its place.
        Row row;
        row.title = departureTitle(state.upcoming.first(), state.zone, state.now);
        row.enabled = false;
        rows.append(row);
    }

    rows.append(Row::separatorRow());
    rows.append(item(tr2(QStringLiteral("Vybrat zastávku…"), QStringLiteral("Choose Stop…")), Command::chooseStop));
    if (state.hasNextSibling) {
        rows.append(item(tr2(QStringLiteral("Přepnout na nástupiště"), QStringLiteral("Switch to Platform")) + u' '
                             + state.nextSiblingBadge.value_or(QString()),
                         Command::switchPlatform));
    }
    rows.append(Row::separatorRow());
    // One command for both directions. The title names what choosing it will do, where the board
    // rows below use a check mark for the present state.
    rows.append(item(state.isFullScreen
                         ? tr2(QStringLiteral("Ukončit celou obrazovku"), QStringLiteral("Leave Full Screen"))
                         : tr2(QStringLiteral("Celá obrazovka"), QStringLiteral("Full Screen")),
                     Command::fullScreen, fullScreenKeys()));
    rows.append(check(tr2(QStringLiteral("Zobrazit tabuli"), QStringLiteral("Show Board")), Command::toggleBoard,
                      state.boardVisible));
    rows.append(
        check(tr2(QStringLiteral("Ztlumit tabuli"), QStringLiteral("Dim Board")), Command::toggleDim, state.isDimmed));
    rows.append(Row::separatorRow());
    if (state.showsVehicles) {
        rows.append(
            item(tr2(QStringLiteral("Nechce se vám čekat?"), QStringLiteral("Can't Wait?")), Command::sendVehicle));
        rows.append(
            item(tr2(QStringLiteral("Poslat mazačku"), QStringLiteral("Send the Mazačka")), Command::sendLubricator));
        // Belongs to the vehicle rows: without them the separator above already divides the board
        // commands from the settings, and a second would follow it directly.
        rows.append(Row::separatorRow());
    }
    rows.append(
        item(tr2(QStringLiteral("Nastavení…"), QStringLiteral("Settings…")), Command::showSettings, settingsKeys()));
    if (state.hasUpdater) {
        rows.append(item(tr2(QStringLiteral("Vyhledat aktualizace…"), QStringLiteral("Check for Updates…")),
                         Command::checkForUpdates));
    }
    rows.append(Row::separatorRow());
    rows.append(item(tr2(QStringLiteral("Ukončit Velbo"), QStringLiteral("Quit Velbo")), Command::quit, quitKeys()));
    return rows;
}

} // namespace StatusMenu
