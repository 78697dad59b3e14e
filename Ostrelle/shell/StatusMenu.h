#pragma once

#include "Command.h"
#include "Departure.h"

#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

class DepartureStore;

// The tray item's menu as rows computed from the live state at one moment:
// the header, the next departure (or, for screen-reader users, each row of
// the board to read aloud), the stop and board commands, the vehicles, the
// settings and quitting. Pure; the tray fills a QMenu from it.
namespace StatusMenu {

struct Row
{
    bool separator = false;
    QString title;
    bool enabled = true;
    std::optional<bool> checked;    // a check mark row, and its state
    QKeySequence shortcut;          // shown beside the title
    QString globalKeys;             // a system-wide key, shown beside the title
    std::optional<Command> command; // none: a row that only shows
    // readDeparture: the departure's identity, so a row reads the departure
    // it showed even after the list has moved on.
    QString departureID;

    static Row separatorRow()
    {
        Row row;
        row.separator = true;
        return row;
    }
    bool operator==(const Row &) const = default;
};

// What the rows are built from.
struct State
{
    QString stopName;
    QStringList additionalNames;  // display names of the additional platforms
    std::optional<QString> badge; // the board's badge
    std::optional<QTimeZone> zone;
    QList<Departure> upcoming;
    QDateTime now;
    int rowCount = 4;
    bool screenReader = false;
    // The read-aloud key while it is ours (ReadHotKey::shownKeys()): while
    // another program holds it a press goes there, and none is shown.
    QString readAloudKeys;
    bool hasNextSibling = false;
    std::optional<QString> nextSiblingBadge;
    bool isFullScreen = false;
    bool boardVisible = true;
    bool isDimmed = false;
    bool showsVehicles = true;
    bool hasUpdater = false;

    // The store's part of the state at `now`.
    static State of(const DepartureStore &store, const QDateTime &now);
};

QList<Row> rows(const State &state);

// What a screen-reader row says when chosen: the sentence of the departure
// of that identity among those upcoming at `now`; none once it has left.
std::optional<QString> departureReading(const DepartureStore &store, const QString &departureID, const QDateTime &now);

// The menu opens: a store that does not poll fetches once when its last
// success is 20 s or more old; an active store is left alone.
void refreshWhenStale(DepartureStore &store);

// "Departures" when an additional platform belongs to another stop, else the
// stop's name; the badge follows after a space.
QString headerTitle(const State &state);
// The first departure's row: line, headsign and the time text.
QString departureTitle(const Departure &departure, const std::optional<QTimeZone> &zone, const QDateTime &now);
// "<1 min", "1 min" … "59 min", then the clock of the departure.
QString timeText(const QDateTime &time, const std::optional<QTimeZone> &zone, const QDateTime &now);
// "H:mm" in the zone, the system's when none.
QString clock(const QDateTime &time, const std::optional<QTimeZone> &zone);

// The shortcuts the rows show; the same keys act application-wide.
QKeySequence fullScreenKeys();
QKeySequence settingsKeys();
QKeySequence quitKeys();

} // namespace StatusMenu
