// What the store puts on the board: minutes and clock times in the stop's
// zone (the process runs in Pacific/Kiritimati, UTC+14), row counts, the
// no-connection row, title, marks, badge and footers, in both languages.
#include "StoreFixture.h"

#include "DepartureStoreFormatters.h"
#include "L.h"

#include <QLocale>

#include <algorithm>

using namespace StoreFixture;

// Builds a departure store on a simulated clock and a fake service, feeds it departures and
// compares the finished board with literal texts. A test makes a Rig, then the store, often calls
// load() to send one request and answer it at once, and asks boardContent() for a chosen instant.
// Because that instant is passed in, a test can look at a later board without moving the clock.
// The language override outlives a test, so cleanup() resets it. The last test leaves the store
// out and checks its formatters directly against Qt.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<Departure>)

namespace {

// The store with these departures fetched (or this fetch failed).
void load(Rig &rig, const QList<Departure> &departures)
{
    // The store must already exist, so rig.make() comes first. refresh() sends its request before
    // it returns, which is why the answer can follow on the next line without running the event
    // loop.
    rig.store->refresh();
    rig.service.lastDepartures().answer(response(departures));
}

// Takes a pointer to member, so one helper serves any text field of a row. Comparing the whole
// list checks the number of rows, their order and their text in one step.
QStringList column(const BoardContent &board, QString BoardContent::Row::*field)
{
    QStringList out;
    for (const BoardContent::Row &row : board.rows)
        out.append(row.*field);
    return out;
}

// Separate from column() because the mark is a bool and the member pointer there only fits QString
// fields.
QList<bool> marks(const BoardContent &board)
{
    QList<bool> out;
    for (const BoardContent::Row &row : board.rows)
        out.append(row.marked);
    return out;
}

} // namespace

// Each test builds its own Rig, so departures, errors and clock positions do not carry over from
// one data row to the next.
class TestDepartureStoreBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The zone has to come from the environment the test is started with. If the process ran
        // in the stop's own zone, code that formatted in local time by mistake would still pass. A
        // failure here stops the whole class, since Qt Test runs no test after a failed
        // initTestCase().
        QCOMPARE(qgetenv("TZ"), QByteArray("Pacific/Kiritimati"));
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Pacific/Kiritimati"));
    }

    // Qt Test calls this after every data row, also when a QCOMPARE has left the test early, so a
    // forced language cannot reach the next row.
    void cleanup() { L::overrideForTesting(std::nullopt); }

    // Minutes are rounded down: 59'999 ms is still "<1", and 3'599'000 ms is 59 whole minutes.
    // From 60 minutes on the board changes to a clock time, unless the stop's zone is unknown.
    void minutes_data()
    {
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<bool>("zoneKnown");
        QTest::addColumn<QString>("expected"); // empty: not on the board

        QTest::newRow("+30 s") << qint64(30'000) << true << "<1";
        QTest::newRow("+59 s") << qint64(59'000) << true << "<1";
        QTest::newRow("+59.999 s") << qint64(59'999) << true << "<1";
        QTest::newRow("+60 s") << qint64(60'000) << true << "1";
        QTest::newRow("+59:59") << qint64(3'599'000) << true << "59";
        // 08:00 UTC is 09:00 in Prague (22:00 in the process's own zone).
        QTest::newRow("+60 min, clock in the stop's zone") << qint64(3'600'000) << true << "10:00";
        // 09:00 in Prague plus 1:59:59 is 10:59:59, and the seconds are cut off, not rounded up to
        // 11:00.
        QTest::newRow("+119:59") << qint64(7'199'000) << true << "10:59";
        // Without a zone there is no clock time to show, so the count of minutes simply goes on
        // past 59.
        QTest::newRow("+60 min, no zone") << qint64(3'600'000) << false << "60";
        QTest::newRow("+75 min, no zone") << qint64(4'500'000) << false << "75";
        // A departure stays on the board for a moment after its time: half a second past still
        // reads "<1", a full second past is gone.
        QTest::newRow("0.5 s ago") << qint64(-500) << true << "<1";
        QTest::newRow("1 s ago") << qint64(-1000) << true << "";
        QTest::newRow("an hour ago") << qint64(-3'600'000) << true << "";
    }

    void minutes()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(bool, zoneKnown);
        QFETCH(QString, expected);
        Rig rig;
        DepartureStore &store = rig.make();
        // Selecting this platform leaves the store without a time zone. It happens before load(),
        // so that the departures belong to the new selection.
        if (!zoneKnown)
            store.select(platform(QStringLiteral("nyc:sub-127N"), QStringLiteral("Times Sq-42 St")));
        // Checks the premise of the row. If the store knew a zone where the row says it does not,
        // the expected text below would be tested against the wrong case.
        QCOMPARE(store.timeZone().has_value(), zoneKnown);
        // Read once and used for the departure as well as the board, so the difference between
        // them is exactly offsetMs.
        const QDateTime now = rig.clock.now();
        load(rig, {departureAt("d", now.addMSecs(offsetMs), QStringLiteral("22"))});

        const BoardContent board = store.boardContent(now);
        QCOMPARE(column(board, &BoardContent::Row::minutes),
                 expected.isEmpty() ? QStringList() : QStringList{expected});
        // The list of upcoming departures has to use the same cut-off as the rows, or the two
        // would disagree about a departure that has just left.
        QCOMPARE(store.upcoming(now).size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QCOMPARE(board.rows.first().line, QStringLiteral("22"));
            QCOMPARE(board.rows.first().destination, QStringLiteral("Sídliště Spořilov"));
        }
    }

    // The second argument of spec() is the scheduled time and the third the predicted one. By
    // schedule the board would show 2 and 30 minutes; by prediction only "early" is left, and its
    // 300 s make 5 minutes.
    void predictedTimeBeatsScheduled()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const QDateTime now = rig.clock.now();
        load(rig,
             {departure(spec("late", now.addSecs(120), now.addSecs(-2))),
              departure(spec("early", now.addSecs(1800), now.addSecs(300)))});
        // Ordered by predicted time; the one predicted 2 s ago is gone although scheduled ahead.
        const BoardContent board = store.boardContent(now);
        QCOMPARE(column(board, &BoardContent::Row::minutes), QStringList{"5"});
        QCOMPARE(store.upcoming(now).size(), 1);
        QCOMPARE(store.upcoming(now).first().id, QStringLiteral("early"));
    }

    // Two numbers with separate limits. The rows follow what was asked for, with a negative number
    // taken as 0, and stop at the departures there are. rowCount stays between 2 and 8: asking for
    // 10 gives 10 rows but a rowCount of 8, asking for 1 gives 1 row and a rowCount of 2.
    void rowCounts_data()
    {
        QTest::addColumn<int>("upcoming");
        QTest::addColumn<std::optional<int>>("rows");
        QTest::addColumn<int>("expectedRows");
        QTest::addColumn<int>("expectedRowCount");
        QTest::newRow("six at the store's 4") << 6 << std::optional<int>() << 4 << 4;
        // Too few departures shorten the list of rows but leave rowCount at 4.
        QTest::newRow("two at the store's 4") << 2 << std::optional<int>() << 2 << 4;
        QTest::newRow("preview of 4") << 6 << std::optional<int>(4) << 4 << 4;
        QTest::newRow("10 asked") << 12 << std::optional<int>(10) << 10 << 8;
        QTest::newRow("1 asked") << 6 << std::optional<int>(1) << 1 << 2;
        QTest::newRow("0 asked") << 6 << std::optional<int>(0) << 0 << 2;
        QTest::newRow("negative asked") << 6 << std::optional<int>(-5) << 0 << 2;
    }

    void rowCounts()
    {
        QFETCH(int, upcoming);
        QFETCH(std::optional<int>, rows);
        QFETCH(int, expectedRows);
        QFETCH(int, expectedRowCount);
        Rig rig;
        DepartureStore &store = rig.make();
        const QDateTime now = rig.clock.now();
        // A departure already two minutes gone comes first in the answer. It must not use up one
        // of the rows, so the first row has to be line "0", not this one.
        QList<Departure> departures{departureAt("past", now.addSecs(-120))};
        // Line i leaves i + 1 minutes from now, so the line names double as the expected order.
        for (int i = 0; i < upcoming; ++i)
            departures.append(departureAt(QStringLiteral("d%1").arg(i), now.addSecs(60 * (i + 1)), QString::number(i)));
        load(rig, departures);
        // An empty optional means the store's own number of rows; a given value replaces it for
        // this call only.
        const BoardContent board = store.boardContent(now, rows);
        QCOMPARE(board.rows.size(), expectedRows);
        QCOMPARE(board.rowCount, expectedRowCount);
        if (expectedRows > 0)
            QCOMPARE(board.rows.first().line, QStringLiteral("0"));
    }

    void noConnectionRow_data()
    {
        QTest::addColumn<bool>("czech");
        QTest::addColumn<QString>("text");
        QTest::newRow("cs") << true << "Bez spojení";
        QTest::newRow("en") << false << "No connection";
    }

    void noConnectionRow()
    {
        QFETCH(bool, czech);
        QFETCH(QString, text);
        // Set before the board is built, since the text of the row depends on the language in
        // force.
        L::overrideForTesting(czech);
        Rig rig;
        DepartureStore &store = rig.make();
        const QDateTime now = rig.clock.now();
        // An empty board alone is not a reason for the message. It also needs a failed fetch,
        // which comes further down.
        QVERIFY(store.boardContent(now).rows.isEmpty()); // no departure, no error: no rows

        load(rig, {departureAt("d", now.addSecs(90))});
        // Runs the clock to the next poll, which sends a second request. The failure has to answer
        // that one, because the first was already used up by load().
        rig.clock.advanceToNextTimer();
        rig.service.lastDepartures().answer(failure());
        // While something is still upcoming the failure does not show.
        QCOMPARE(column(store.boardContent(now), &BoardContent::Row::minutes), QStringList{"1"});

        // 120 s after the start the departure at 90 s has gone and the error is still there, so
        // the message takes its place as the only row. Its other texts are empty and it carries no
        // mark.
        const BoardContent later = store.boardContent(now.addSecs(120));
        QCOMPARE(later.rows.size(), 1);
        QCOMPARE(later.rows.first(), (BoardContent::Row{QString(), text, QString(), false}));
    }

    // The stop's name stays the title as long as the selected platforms share it. As soon as names
    // differ, a general word in the current language replaces it. The comparison is exact, so a
    // difference in case alone counts as another stop.
    void title_data()
    {
        QTest::addColumn<bool>("czech");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same stop, cs") << true << "Šumavská"
                                       << "Šumavská";
        QTest::newRow("other stop, cs") << true << "Flora"
                                        << "Odjezdy";
        QTest::newRow("other stop, en") << false << "Flora"
                                        << "Departures";
        QTest::newRow("case differs, en") << false << "ŠUMAVSKÁ"
                                          << "Departures";
    }

    void title()
    {
        QFETCH(bool, czech);
        QFETCH(QString, otherName);
        QFETCH(QString, expected);
        L::overrideForTesting(czech);
        Rig rig;
        DepartureStore &store = rig.make();
        // With a single platform the title is the stop's name in either language.
        QCOMPARE(store.boardContent(rig.clock.now()).stopName, QStringLiteral("Šumavská"));
        // Adds a second platform to the first one; select() would replace the selection and leave
        // nothing to compare.
        store.toggle(platform(QStringLiteral("cz_b"), otherName, QStringLiteral("B")));
        const BoardContent board = store.boardContent(rig.clock.now());
        QCOMPARE(board.stopName, expected);
        QCOMPARE(board.platformCode, std::nullopt); // no badge with several platforms
    }

    // The demo switch marks the top row whatever its theme and leaves the others to the normal
    // rule. That rule wants the exact text "christmas": the third row, with a capital C, gets no
    // mark.
    void christmasMarks_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("themes only") << false << QList<bool>{false, true, false, false};
        QTest::newRow("--demo-christmas") << true << QList<bool>{true, true, false, false};
    }

    void christmasMarks()
    {
        QFETCH(bool, demo);
        QFETCH(QList<bool>, expected);
        Rig rig;
        DepartureStore &store = rig.make(demo);
        const QDateTime now = rig.clock.now();
        DepartureSpec first = spec("summer", now.addSecs(60));
        first.theme = QStringLiteral("summer");
        DepartureSpec second = spec("xmas", now.addSecs(120));
        second.theme = QStringLiteral("christmas");
        DepartureSpec third = spec("Xmas", now.addSecs(180));
        third.theme = QStringLiteral("Christmas");
        load(rig, {departure(first), departure(second), departure(third), departureAt("plain", now.addSecs(240))});
        QCOMPARE(marks(store.boardContent(now)), expected);
        // The christmas row keeps its mark when it reaches the top.
        QCOMPARE(marks(store.boardContent(now.addSecs(90))).first(), true);
    }

    void badge_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QList<Departure>>("departures");
        QTest::addColumn<std::optional<QString>>("expected");
        using O = std::optional<QString>;
        // Data functions run before any Rig exists, so the times are counted from the fake clock's
        // fixed start. They must lie ahead of the Rig's clock when badge() runs.
        const QDateTime at = FakeClock::defaultStart().addSecs(120);
        DepartureSpec metroB = spec("m", at);
        metroB.line = QStringLiteral("B");
        metroB.routeType = 1;
        // At the same time as metroB but with an empty line name, and earlier than laterMetroC.
        DepartureSpec metroNoName = spec("m", at);
        metroNoName.routeType = 401;
        metroNoName.line = QString();
        DepartureSpec laterMetroC = spec("m2", at.addSecs(60));
        laterMetroC.line = QStringLiteral("C");
        laterMetroC.routeType = 402;
        // Leaves 30 s before the metro, so the rows below show that an earlier departure of
        // another kind is skipped.
        DepartureSpec tram = spec("t", at.addSecs(-30));
        tram.line = QStringLiteral("22");

        QTest::newRow("A") << O("A") << O() << QList<Departure>() << O("A");
        QTest::newRow("12") << O("12") << O() << QList<Departure>() << O("12");
        // Codes of up to two characters are shown whole, and a longer one is cut to its last
        // character.
        QTest::newRow("105") << O("105") << O() << QList<Departure>() << O("5");
        // Three code units but two characters as a reader sees them, so the code counts as short
        // and stays whole. Counting code units would cut it.
        QTest::newRow("combining accent counts once")
            << O(QStringLiteral("1A\u0301")) << O() << QList<Departure>() << O(QStringLiteral("1A\u0301"));
        // An empty code is treated like a missing one: no badge at all, not an empty badge.
        QTest::newRow("empty code") << O("") << O() << QList<Departure>() << O();
        QTest::newRow("no code") << O() << O() << QList<Departure>() << O();
        QTest::newRow("metro: its line") << O("1") << O("metro") << QList<Departure>{departure(tram), departure(metroB)}
                                         << O("B");
        // A metro platform with no metro departure falls back to its code, but to the last
        // character only: "12" gives "2", where a platform of no given type shows "12".
        QTest::newRow("metro without metro departures")
            << O("12") << O("metro") << QList<Departure>{departure(tram)} << O("2");
        // The first metro departure decides. Its name is empty, so the code is used; the search
        // does not go on to the later C.
        QTest::newRow("metro line without a name")
            << O("1") << O("metro") << QList<Departure>{departure(metroNoName), departure(laterMetroC)} << O("1");
        QTest::newRow("bus platform ignores metro departures")
            << O("C") << O("bus") << QList<Departure>{departure(metroB)} << O("C");
    }

    void badge()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<QString>, type);
        QFETCH(QList<Departure>, departures);
        QFETCH(std::optional<QString>, expected);
        Rig rig;
        DepartureStore &store = rig.make();
        StopSearchResult p = platform(QStringLiteral("cz_p"), QStringLiteral("Anděl"), code);
        p.platformType = type;
        store.select(p);
        // select() only queues its refresh. settle() lets it run, so that the request answered
        // next is the one for this platform.
        settle();
        rig.service.lastDepartures().answer(response(departures));
        QCOMPARE(store.boardBadge(), expected);
        QCOMPARE(store.boardContent(rig.clock.now()).platformCode, expected);
        // The second platform has the same stop name, so the badge disappears because of the
        // number of platforms, not because the stops differ.
        store.toggle(platform(QStringLiteral("cz_q"), QStringLiteral("Anděl")));
        QCOMPARE(store.boardBadge(), std::nullopt);
    }

    void footers_data()
    {
        QTest::addColumn<bool>("czech");
        QTest::addColumn<QString>("date");
        // 22:30 UTC on Sunday 4 January: 23:30 Sunday in Prague, already
        // Monday 12:30 in the process's own zone.
        QTest::newRow("cs") << true << "neděle 04.01.2026";
        QTest::newRow("en") << false << "Sunday 04.01.2026";
    }

    void footers()
    {
        QFETCH(bool, czech);
        QFETCH(QString, date);
        L::overrideForTesting(czech);
        Rig rig;
        DepartureStore &store = rig.make();
        // A fixed instant far from midnight in none of the zones that matter: the weekday tells
        // Prague time from the process's time.
        const QDateTime now(QDate(2026, 1, 4), QTime(22, 30), QTimeZone::utc());
        BoardContent board = store.boardContent(now);
        QCOMPARE(board.footerLeft, date);
        QCOMPARE(board.footerRight, QStringLiteral("23:30"));

        // Without a zone the board still works, with empty footers.
        store.select(platform(QStringLiteral("nyc:sub-127N"), QStringLiteral("Times Sq-42 St")));
        board = store.boardContent(now);
        QCOMPARE(board.footerLeft, QString());
        QCOMPARE(board.footerRight, QString());
    }

    // In July Prague is two hours ahead of UTC and New York four behind, so 12:00 UTC reads 14:00
    // first and 08:00 once the answer has named the other zone. The footer must not keep a
    // formatter made for the old zone.
    void footersFollowAZoneFromTheService()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const QDateTime now(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(store.boardContent(now).footerRight, QStringLiteral("14:00"));
        DepartureSpec d = spec("d", now.addSecs(60));
        d.zone = QStringLiteral("America/New_York");
        load(rig, {departure(d)});
        QCOMPARE(store.boardContent(now).footerRight, QStringLiteral("08:00"));
    }

    // The cached formatting against the locale's own, across both of the
    // year's clock changes, with instants visited out of order.
    void formattersAgreeWithTheLocale_data()
    {
        // Prague and New York change their clocks on different days, Kolkata has a half-hour
        // offset and no changes, and UTC has neither. Every zone visits all the instants, also
        // those where only another zone changes.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<bool>("czech");
        QTest::newRow("Prague, cs") << QByteArray("Europe/Prague") << true;
        QTest::newRow("Prague, en") << QByteArray("Europe/Prague") << false;
        QTest::newRow("New York, en") << QByteArray("America/New_York") << false;
        QTest::newRow("Kolkata, cs") << QByteArray("Asia/Kolkata") << true;
        QTest::newRow("UTC, en") << QByteArray("UTC") << false;
    }

    void formattersAgreeWithTheLocale()
    {
        QFETCH(QByteArray, zone);
        QFETCH(bool, czech);
        // Without this zone in the system's data the QTimeZone would be invalid and the comparison
        // would say nothing.
        QVERIFY(QTimeZone::isTimeZoneIdAvailable(zone));
        const QTimeZone timeZone(zone);
        // One object for the whole walk. A new one for each instant would never reuse its cached
        // stretch, and that reuse is what is tested.
        const DepartureStore::Formatters formatters(timeZone, czech);
        const QLocale locale(czech ? QStringLiteral("cs_CZ") : QStringLiteral("en_GB"));
        const QString dateFormat = QStringLiteral("dddd dd.MM.yyyy");

        // The first two are Prague's changes, the last two New York's. One second before the
        // first, Prague reads 01:59; at the change itself it reads 03:00.
        const QList<QDateTime> changes{QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc()),
                                       QDateTime(QDate(2026, 10, 25), QTime(1, 0), QTimeZone::utc()),
                                       QDateTime(QDate(2026, 3, 8), QTime(7, 0), QTimeZone::utc()),
                                       QDateTime(QDate(2026, 11, 1), QTime(6, 0), QTimeZone::utc())};
        QList<QDateTime> instants;
        for (const QDateTime &change : changes) {
            // Both sides of the change, of the minute and of the full hour next to it, and the
            // same time a day later.
            for (qint64 s : {-3601, -1, 0, 1, 59, 3599, 3600, 86400})
                instants.append(change.addSecs(s));
        }
        // One second before the epoch, so the milliseconds are negative. In UTC it must read
        // 23:59; a division that rounds towards zero would make it 00:00.
        instants.append(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59), QTimeZone::utc()));
        // Backwards as well: the cached stretch must not leak to earlier times,
        // also when it was made exactly at a change.
        QList<QDateTime> visits = instants;
        std::reverse(instants.begin(), instants.end());
        visits += instants;
        for (const QDateTime &change : changes)
            visits += {change, change.addSecs(-1)};

        for (const QDateTime &instant : std::as_const(visits)) {
            // The reference converts each instant afresh, so it has no cached state that could go
            // wrong in the same way.
            const QDateTime local = instant.toTimeZone(timeZone);
            const qint64 ms = instant.toMSecsSinceEpoch();
            // The C locale keeps the clock independent of the language, while the date below uses
            // the chosen locale for the weekday.
            QCOMPARE(formatters.clock(ms), QLocale::c().toString(local, QStringLiteral("HH:mm")));
            QCOMPARE(formatters.date(ms), locale.toString(local, dateFormat));
        }
    }
};

// Starts a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestDepartureStoreBoard)
#include "tst_departurestore_board.moc"
