/*
 * Turns the board's state into short spoken sentences in Czech or English. Board::of() copies what
 * is needed out of the store, and the sentence methods work on that copy; the overloads taking a
 * store chain the two steps. Minutes are counted from the moment passed in or read from the given
 * clock.
 */
#include "BoardSpeech.h"

#include "DepartureStore.h"
#include "L.h"

#include <algorithm>

BoardSpeech::Board BoardSpeech::Board::of(const DepartureStore &store, const QDateTime &now)
{
    Board board;
    board.stopName = store.stopName();
    for (const StopSearchResult &platform : store.additional())
        board.additionalNames.append(platform.displayName);
    board.platformCount = store.platformIDs().size();
    board.badge = store.boardBadge();
    board.towards = store.towards();
    board.rowCount = store.rowCount();
    board.failed = store.lastError().has_value();
    board.timeZone = store.timeZone();
    board.upcoming = store.upcoming(now);
    return board;
}

// Stop "Museum" with badge "A", one additional platform of the same name and direction "Depot"
// gives "Museum A, 2 platforms, towards Depot." One differing name replaces the stop name with
// "Departures".
QString BoardSpeech::stopSentence(const Board &board)
{
    // Platforms of several stops share no one name.
    const bool severalStops = std::any_of(board.additionalNames.begin(), board.additionalNames.end(),
                                          [&board](const QString &name) { return name != board.stopName; });
    QString sentence = severalStops ? L::pick(QStringLiteral("Odjezdy"), QStringLiteral("Departures")) : board.stopName;
    if (board.badge)
        sentence += u' ' + *board.badge;
    if (!board.additionalNames.isEmpty()) {
        sentence +=
            L::pick(QStringLiteral(", %1 nástupiště"), QStringLiteral(", %1 platforms")).arg(board.platformCount);
    }
    if (board.towards)
        sentence += L::pick(QStringLiteral(", směr "), QStringLiteral(", towards ")) + *board.towards;
    return sentence + u'.';
}

QString BoardSpeech::minutesPhrase(qint64 n)
{
    QString word;
    // Czech has three forms: 1 minuta, 2 to 4 minuty, and minut for the rest, 0 included.
    if (L::isCzech())
        word = n == 1            ? QStringLiteral("minuta")
            : (n >= 2 && n <= 4) ? QStringLiteral("minuty")
                                 : QStringLiteral("minut");
    else
        word = n == 1 ? QStringLiteral("minute") : QStringLiteral("minutes");
    return QString::number(n) + u' ' + word;
}

// Missing or empty parts are left out, giving for example "22, Depot, 5 minutes, 2 minutes late."
QString BoardSpeech::departureSentence(const Departure &departure, const std::optional<QTimeZone> &zone,
                                       const QDateTime &now)
{
    QStringList parts;
    if (departure.route.shortName && !departure.route.shortName->isEmpty())
        parts.append(*departure.route.shortName);
    if (departure.trip.headsign && !departure.trip.headsign->isEmpty())
        parts.append(*departure.trip.headsign);

    if (const std::optional<QDateTime> time = departure.time()) {
        // Whole minutes, truncated towards zero as on the board.
        const qint64 minutes = now.msecsTo(*time) / 60'000;
        // 59 seconds truncate to 0 and a departure 90 seconds past to -1, both "under a minute";
        // 119 seconds give "1 minute". From 60 minutes on the clock time is read instead.
        if (minutes <= 0) {
            parts.append(L::pick(QStringLiteral("méně než minuta"), QStringLiteral("under a minute")));
        } else if (minutes < 60) {
            parts.append(minutesPhrase(minutes));
        } else {
            const QDateTime local = zone ? time->toTimeZone(*zone) : time->toLocalTime();
            parts.append(L::pick(QStringLiteral("v "), QStringLiteral("at ")) + local.toString(QStringLiteral("H:mm")));
        }
    }

    // Spoken only for an available delay above zero; an absent value counts as none. The test also
    // guarantees that minutes is set before it is dereferenced below.
    if (const std::optional<Departure::Delay> &delay = departure.delay;
        delay && delay->isAvailable.value_or(false) && delay->minutes.value_or(0) > 0) {
        const QString phrase = minutesPhrase(*delay->minutes);
        parts.append(L::isCzech() ? QStringLiteral("zpoždění ") + phrase : phrase + QStringLiteral(" late"));
    }

    return parts.join(QStringLiteral(", ")) + u'.';
}

QString BoardSpeech::departuresText(const Board &board, const Clock &clock)
{
    // The lower bound matters because mid() with a length of -1 would return the whole list.
    const QList<Departure> shown = board.upcoming.mid(0, std::max(board.rowCount, 0));
    // The failure is mentioned only when there is nothing to read; departures still held are
    // spoken even after an error.
    if (shown.isEmpty()) {
        return board.failed ? L::pick(QStringLiteral("Bez spojení."), QStringLiteral("No connection."))
                            : L::pick(QStringLiteral("Žádné odjezdy."), QStringLiteral("No departures."));
    }
    QStringList sentences;
    for (const Departure &departure : shown)
        sentences.append(departureSentence(departure, board.timeZone, clock.now()));
    return sentences.join(u' ');
}

QString BoardSpeech::stopSentence(const DepartureStore &store, const Clock &clock)
{
    return stopSentence(Board::of(store, clock.now()));
}

QString BoardSpeech::departuresText(const DepartureStore &store, const Clock &clock)
{
    return departuresText(Board::of(store, clock.now()), clock);
}
