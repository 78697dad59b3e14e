// The store's selection, history, settings and sibling lookup.
#include "StoreFixture.h"

#include <QSignalSpy>

using namespace StoreFixture;

namespace {

// Keeps the order of the platforms, so comparing the result with an expected list checks the order
// as well as which ids are there.
QStringList idsOf(const QList<StopSearchResult> &platforms)
{
    QStringList ids;
    for (const StopSearchResult &p : platforms)
        ids.append(p.id);
    return ids;
}

// Works on its own copy and replaces its lines with a single one. A platform without lines is left
// out of the siblings, as siblingLookupByPosition shows with cz_nolines, so the lookup answers
// wrap the platforms that should count.
StopSearchResult withLines(StopSearchResult p)
{
    p.lines = QList<StopSearchResult::Line>{StopSearchResult::Line{QStringLiteral("9"), std::nullopt, std::nullopt}};
    return p;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Each test builds its own Rig, so settings, clock and recorded
// requests do not carry over from one test to the next.
class TestDepartureStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshSettingsGiveTheDefaultStop()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        QCOMPARE(store.stopID(), QStringLiteral("cz_road:czbp_3dc10ec66314568285f8"));
        QCOMPARE(store.stopName(), QStringLiteral("Šumavská"));
        QCOMPARE(store.platformCode(), std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(store.locality(), std::optional<QString>(QStringLiteral("Praha")));
        QCOMPARE(store.platformType(), std::nullopt);
        QCOMPARE(store.rowCount(), 4);
        QVERIFY(store.timeZone());
        // No zone is saved here, so this one comes from the cz_ prefix of the default stop's id.
        QCOMPARE(store.timeZone()->id(), QByteArray("Europe/Prague"));
        QVERIFY(store.history().isEmpty());
        QVERIFY(store.additional().isEmpty());
        // The primary stop is part of platformIDs even when there are no additional platforms.
        QCOMPARE(store.platformIDs(), QStringList{store.stopID()});
        // Creating the store sends nothing and arms nothing.
        settle();
        // Counted after settle(), so a request merely queued on the event loop would show up here
        // too.
        QCOMPARE(rig.service.departuresSent(), 0);
        QCOMPARE(rig.clock.pendingTimers(), 0);
        QVERIFY(store.isActive());
        // A store that has had no answer yet already counts as stale.
        QVERIFY(store.isStale());
    }

    // The default stop has code A and locality Praha. A stored stop that lacks these keys must
    // report none, not borrow them from the default.
    void storedStopKeepsItsOwnCodeAndLocality()
    {
        Rig rig;
        // The two zone keys name this very stop, so if the store still read them it would report
        // Europe/Prague for it.
        rig.writeSettings("[General]\nstopID=nyc:sub-127N\nstopName=Times Sq-42 St\n"
                          "timeZone=Europe/Prague\ntimeZoneStopID=nyc:sub-127N\n");
        DepartureStore &store = rig.make();
        QCOMPARE(store.stopID(), QStringLiteral("nyc:sub-127N"));
        QCOMPARE(store.platformCode(), std::nullopt);
        QCOMPARE(store.locality(), std::nullopt);
        // Not a Czech stop and no saved zone: no zone at all.
        QCOMPARE(store.timeZone(), std::nullopt);
        // The earlier zone keys are gone.
        QVERIFY(!rig.defaults().contains(QStringLiteral("timeZone")));
        QVERIFY(!rig.defaults().contains(QStringLiteral("timeZoneStopID")));
    }

    // An empty expected value stands for a store with no zone. The outcome depends on two things:
    // whether the dictionary yields a known zone for the stop, and whether the stop's id begins
    // with cz_.
    void storedZones_data()
    {
        QTest::addColumn<QByteArray>("zones");
        QTest::addColumn<QString>("stopID");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("saved zone") << QByteArray(R"({"nyc:1":"America/New_York"})") << "nyc:1"
                                    << QByteArray("America/New_York");
        // The saved name is not a zone Qt can find, so it is treated as if nothing were saved, and
        // the prefix rule gives Prague.
        QTest::newRow("unknown zone falls to the cz_ rule")
            << QByteArray(R"({"cz_x":"Mars/Olympus"})") << "cz_x" << QByteArray("Europe/Prague");
        QTest::newRow("unknown zone, not Czech")
            << QByteArray(R"({"nyc:1":"Mars/Olympus"})") << "nyc:1" << QByteArray();
        // The entry for nyc:1 is valid, but the number under x makes the whole dictionary
        // unusable. With no cz_ prefix to fall back on, the stop ends up without a zone.
        QTest::newRow("a non-text value empties the dictionary")
            << QByteArray(R"({"nyc:1":"America/New_York","x":3})") << "nyc:1" << QByteArray();
    }

    void storedZones()
    {
        QFETCH(QByteArray, zones);
        QFETCH(QString, stopID);
        QFETCH(QByteArray, expected);
        Rig rig;
        // The settings are filled before rig.make(), since the zone is expected as soon as the
        // store exists.
        Defaults defaults = rig.defaults();
        defaults.setText(QStringLiteral("stopID"), stopID);
        defaults.setText(QStringLiteral("timeZones"), QString::fromUtf8(zones));
        DepartureStore &store = rig.make();
        // The optional is flattened to an empty id, which is how the rows write "no zone".
        QCOMPARE(store.timeZone() ? store.timeZone()->id() : QByteArray(), expected);
    }

    // A stored count is accepted from 2 to 8. Anything else gives the default of 4 and is not
    // moved to the nearest limit: 9 becomes 4, not 8. The setter behaves differently, see
    // rowCountSetterClampsStoresAndAnnouncesChanges.
    void boardRowsSetting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("rows");
        QTest::newRow("absent") << QByteArray() << 4;
        QTest::newRow("1") << QByteArray("boardRows=1\n") << 4;
        QTest::newRow("2") << QByteArray("boardRows=2\n") << 2;
        QTest::newRow("8") << QByteArray("boardRows=8\n") << 8;
        QTest::newRow("9") << QByteArray("boardRows=9\n") << 4;
        QTest::newRow("not a number") << QByteArray("boardRows=many\n") << 4;
        // The fraction is rejected as a whole; it is not cut down to 5, which would be in range.
        QTest::newRow("fraction") << QByteArray("boardRows=5.5\n") << 4;
    }

    void boardRowsSetting()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, rows);
        Rig rig;
        // For the "absent" row the line is empty, so the file holds just the section header.
        rig.writeSettings("[General]\n" + line);
        QCOMPARE(rig.make().rowCount(), rows);
    }

    // Unlike a bad stored value, a bad argument is moved to the nearest limit: 12 becomes 8 and -3
    // becomes 2.
    void rowCountSetterClampsStoresAndAnnouncesChanges()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.setRowCount(12);
        QCOMPARE(store.rowCount(), 8);
        // The clamped value is what gets stored. Storing the raw 12 would make the next start fall
        // back to 4 rows.
        QCOMPARE(rig.defaults().integer(QStringLiteral("boardRows")), 8);
        QCOMPARE(rig.changes, 1);

        // The key is removed behind the store's back while the store still holds 8. Setting 8
        // again then tells writing apart from announcing: the key must come back, but the count of
        // changes stays at 1.
        rig.defaults().remove(QStringLiteral("boardRows"));
        store.setRowCount(8);
        QCOMPARE(rig.defaults().integer(QStringLiteral("boardRows")), 8); // written again
        QCOMPARE(rig.changes, 1);                                         // but no change

        store.setRowCount(-3);
        QCOMPARE(store.rowCount(), 2);
        // Going from 8 to 2 is a real change, so this is the second announcement.
        QCOMPARE(rig.changes, 2);
    }

    // The two lists are broken in different ways: the history is valid JSON whose entry lacks a
    // field, and the additional list is not JSON. Each must read as empty without costing the
    // stop, its code or the unrelated keys.
    void corruptListsAreIgnoredAndTheRestSurvives()
    {
        Rig rig;
        // The C++ literals double each backslash so that the file itself gets the single ones of
        // the QSettings INI format, where @ByteArray(...) marks a byte array.
        rig.writeSettings("[General]\n"
                          "stopID=cz_road:czbp_9a7f1c0e2b4d4e6f8a10\n"
                          "stopName=N\\xe1m\\x11b\\x11bst\\xed M\\xedru\n"
                          "platformCode=B\n"
                          "history=\"@ByteArray([{\\\"id\\\":\\\"x\\\",\\\"name\\\":\\\"no display name\\\"}])\"\n"
                          "additionalPlatforms=@ByteArray(not json at all)\n"
                          "showsVehicles=false\n"
                          "installID=6F1C2A8E-4B0D-4C3E-9F7A-1D2E3F405162\n");
        DepartureStore &store = rig.make();
        QVERIFY(store.history().isEmpty());
        QVERIFY(store.additional().isEmpty());
        QCOMPARE(store.stopID(), QStringLiteral("cz_road:czbp_9a7f1c0e2b4d4e6f8a10"));
        QCOMPARE(store.platformCode(), std::optional<QString>(QStringLiteral("B")));
        QCOMPARE(store.rowCount(), 4);

        // A later selection rewrites the lists and leaves other keys alone.
        store.select(platform(QStringLiteral("cz_a"), QStringLiteral("Anděl"), QStringLiteral("C")));
        const Defaults defaults = rig.defaults();
        QCOMPARE(defaults.boolean(QStringLiteral("showsVehicles")), false);
        QCOMPARE(defaults.text(QStringLiteral("installID")), QStringLiteral("6F1C2A8E-4B0D-4C3E-9F7A-1D2E3F405162"));
        // The unreadable history counted as empty, so it now holds the newly selected stop alone.
        // The additional list is written as a readable empty list and does not keep the bad text.
        QCOMPARE(StopSearchResult::fromStoredList(*defaults.data(QStringLiteral("history"))).value().size(), 1);
        QCOMPARE(StopSearchResult::fromStoredList(*defaults.data(QStringLiteral("additionalPlatforms"))).value().size(),
                 0);
    }

    // The limits must hold on reading too, because the settings file can contain more entries than
    // the store would ever add itself. The first entries are kept and the rest are dropped.
    void storedListsAreCappedWhenRead()
    {
        Rig rig;
        QList<StopSearchResult> many;
        // The ids are all different, so the shorter lists can only come from the limits and not
        // from the removal of duplicates.
        for (int i = 0; i < 500; ++i)
            many.append(platform(QStringLiteral("cz_p%1").arg(i)));
        QVERIFY(rig.defaults().setData(QStringLiteral("additionalPlatforms"), StopSearchResult::storedList(many)));
        QVERIFY(rig.defaults().setData(QStringLiteral("history"), StopSearchResult::storedList(many)));
        DepartureStore &store = rig.make();
        QCOMPARE(store.additional(), many.mid(0, DepartureStore::additionalLimit));
        QCOMPARE(store.history(), many.mid(0, DepartureStore::historyLimit));
        store.refresh();
        // The primary stop comes on top of the capped list, hence the 1. Without the cap this
        // request would ask for 501 platforms.
        QCOMPARE(rig.service.lastDepartures().ids.size(), 1 + DepartureStore::additionalLimit);
    }

    // Fills a store through its public calls, then opens a second store over the same settings and
    // compares the two.
    void whatTheStoreWritesReadsBackEqual()
    {
        Rig rig;
        {
            DepartureStore &store = rig.make();
            StopSearchResult metro = platform(QStringLiteral("cz_metro:1"), QStringLiteral("Anděl"),
                                              QStringLiteral("1"), QStringLiteral("station:andel"));
            metro.platformType = QStringLiteral("metro");
            metro.locality = QStringLiteral("Praha");
            metro.lines =
                QList<StopSearchResult::Line>{{QStringLiteral("B"), QStringLiteral("Zličín"), QStringLiteral("metro")}};
            metro.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Smíchovské nádraží")}};
            metro.lat = 50.07117;
            metro.lon = 14.40361;
            // Both platforms get a distance, this one 120 and the next one 40, so the checks for
            // an absent distance at the end have something to catch.
            metro.distanceMeters = 120;
            store.select(metro);
            StopSearchResult other =
                platform(QStringLiteral("cz_road:2"), QStringLiteral("Anděl"), QStringLiteral("D"));
            other.distanceMeters = 40;
            store.toggle(other);
            store.setRowCount(6);
        }
        // The rig still owns the first store, so its values can be compared directly with those
        // read back. The second store is therefore assembled by hand from the same defaults and
        // clock.
        const DepartureStore &written = *rig.store;
        DepartureStore::Services services;
        services.client = rig.service.client();
        services.clock = &rig.clock;
        services.defaults = rig.defaults();
        services.network = std::make_unique<FakeNetwork>();
        services.demoChristmas = false;
        // The second store is const and is given no event loop time, so what it reports was read
        // during construction.
        const DepartureStore reread(std::move(services));
        QCOMPARE(reread.stopID(), written.stopID());
        QCOMPARE(reread.stopName(), written.stopName());
        QCOMPARE(reread.platformCode(), written.platformCode());
        QCOMPARE(reread.platformType(), written.platformType());
        QCOMPARE(reread.locality(), written.locality());
        QCOMPARE(reread.rowCount(), 6);
        QVERIFY(reread.additional() == written.additional());
        QVERIFY(reread.history() == written.history());
        // Selecting and adding by toggle both enter the history, which gives one entry for each
        // call above.
        QCOMPARE(reread.history().size(), 2);
        // Distances mean nothing outside their search; never stored.
        for (const StopSearchResult &p : reread.history())
            QCOMPARE(p.distanceMeters, std::nullopt);
        QCOMPARE(reread.additional().first().distanceMeters, std::nullopt);
        // The station is learned, never stored.
        QCOMPARE(reread.stationID(), std::nullopt);
    }

    // The first selection stores code C. If the second merely skipped its missing code, the old
    // key would remain and the next start would show Florenc with platform C.
    void selectingAPlatformWithNoCodeRemovesTheStoredCode()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.select(platform(QStringLiteral("cz_a"), QStringLiteral("Anděl"), QStringLiteral("C")));
        QVERIFY(rig.defaults().contains(QStringLiteral("platformCode")));
        store.select(platform(QStringLiteral("cz_b"), QStringLiteral("Florenc")));
        QVERIFY(!rig.defaults().contains(QStringLiteral("platformCode")));
        QVERIFY(!rig.defaults().contains(QStringLiteral("locality")));
        QCOMPARE(rig.defaults().text(QStringLiteral("stopName")), QStringLiteral("Florenc"));
    }

    void selectionChangesGenerationDeparturesZoneAndRefreshes()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        // refresh() sends its request at once, so it can be answered on the next line without
        // settle(). The refresh that follows a selection is queued instead.
        store.refresh();
        rig.service.lastDepartures().answer(response({departureAt("d1", rig.clock.now().addSecs(300))}));
        QCOMPARE(store.departures().size(), 1);
        // The generation is compared relative to this value, so the test does not depend on where
        // the counting starts.
        const quint64 before = store.generation();
        rig.changes = 0;

        store.select(platform(QStringLiteral("nyc:1"), QStringLiteral("Times Sq")));
        // Moving to another stop raises the generation by one and clears the departures at once,
        // so those of the old stop are not shown while the new request is on its way.
        QCOMPARE(store.generation(), before + 1);
        QVERIFY(store.departures().isEmpty());
        QCOMPARE(store.timeZone(), std::nullopt);
        // One announcement covers the whole selection, although the stop, the departures and the
        // zone all change.
        QCOMPARE(rig.changes, 1);
        QCOMPARE(rig.service.departuresSent(), 1); // the refresh runs from the event loop
        settle();
        QCOMPARE(rig.service.departuresSent(), 2);
        QCOMPARE(rig.service.lastDepartures().ids, QStringList{QStringLiteral("nyc:1")});
    }

    // Selecting what is already shown acts as a manual refresh. The departures stay visible and
    // the generation holds, but the change is still announced and one more request goes out.
    void selectingTheSameAgainKeepsDeparturesAndGeneration()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const StopSearchResult a = platform(QStringLiteral("cz_a"), QStringLiteral("Anděl"));
        const StopSearchResult b = platform(QStringLiteral("cz_b"), QStringLiteral("Anděl"));
        // The second argument is the list of additional platforms to keep next to the new primary.
        store.select(a, {b});
        settle();
        rig.service.lastDepartures().answer(response({departureAt("d1", rig.clock.now().addSecs(300))}));
        const quint64 generation = store.generation();
        rig.changes = 0;
        const int sent = rig.service.departuresSent();

        store.select(a, {b});
        QCOMPARE(store.generation(), generation);
        QCOMPARE(store.departures().size(), 1);
        QCOMPARE(store.timeZone()->id(), QByteArray("Europe/Prague"));
        QCOMPARE(rig.changes, 1);
        settle();
        QCOMPARE(rig.service.departuresSent(), sent + 1);
    }

    void selectDropsThePrimaryFromTheKeptList()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const StopSearchResult a = platform(QStringLiteral("cz_a"));
        const StopSearchResult b = platform(QStringLiteral("cz_b"));
        // The primary is passed again inside the kept list. It must not appear twice in
        // platformIDs, where it would be requested twice and use up one of the four places.
        store.select(a, {b, a});
        QCOMPARE(store.platformIDs(), (QStringList{QStringLiteral("cz_a"), QStringLiteral("cz_b")}));
    }

    // One call both adds and removes: a platform that is not shown is added, one that is shown is
    // taken away. Platforms are matched by id, and at most four are shown, the primary included.
    void toggle()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const StopSearchResult primary = platform(QStringLiteral("cz_p"));
        store.select(primary);
        settle();
        StopSearchResult a = platform(QStringLiteral("cz_a"));
        a.distanceMeters = 30;
        const StopSearchResult b = platform(QStringLiteral("cz_b"));
        const StopSearchResult c = platform(QStringLiteral("cz_c"));
        const StopSearchResult d = platform(QStringLiteral("cz_d"));

        store.toggle(a);
        store.toggle(b);
        store.toggle(c);
        QCOMPARE(store.platformIDs().size(), 4);
        // The distance of 30 is dropped from the list in memory as well, not just from the stored
        // form.
        QCOMPARE(store.additional().first().distanceMeters, std::nullopt);
        // A platform added by toggle goes to the front of the history, as a selected one does.
        QCOMPARE(store.history().first().id, QStringLiteral("cz_c"));
        // Lets the refresh queued by the three toggles go out before the counts are taken.
        // Otherwise it would be sent after the refused toggle and look like that toggle's request.
        settle();
        const int sent = rig.service.departuresSent();
        const quint64 generation = store.generation();
        // The raw bytes of the file are compared, so a write to any key would be noticed, not just
        // one to the lists.
        const QByteArray file = rig.settingsFile();
        const int changes = rig.changes;

        // A fifth platform is refused: nothing written, announced or sent.
        store.toggle(d);
        settle();
        QCOMPARE(store.platformIDs().size(), 4);
        QCOMPARE(store.generation(), generation);
        QCOMPARE(rig.settingsFile(), file);
        QCOMPARE(rig.changes, changes);
        QCOMPARE(rig.service.departuresSent(), sent);

        // Removing an additional platform.
        store.toggle(b);
        QCOMPARE(store.platformIDs(), (QStringList{"cz_p", "cz_a", "cz_c"}));
        QCOMPARE(store.generation(), generation + 1);

        // Toggling the primary promotes the first additional platform.
        store.toggle(primary);
        // The order of adding decides who follows: cz_a was added before cz_c, so it becomes the
        // primary and leaves the additional list.
        QCOMPARE(store.stopID(), QStringLiteral("cz_a"));
        QCOMPARE(idsOf(store.additional()), QStringList{QStringLiteral("cz_c")});
    }

    // There is no additional platform to promote, and removing the primary would leave the store
    // without a stop. The call therefore has no effect: no new generation, no announcement and no
    // request.
    void togglingTheLonePrimaryDoesNothing()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const quint64 generation = store.generation();
        store.toggle(platform(store.stopID()));
        settle();
        QCOMPARE(store.generation(), generation);
        QCOMPARE(rig.changes, 0);
        QCOMPARE(rig.service.departuresSent(), 0);
    }

    // Both toggles happen before the event loop runs, so their queued refreshes merge into one
    // request. It carries the final selection of three ids: the default stop, cz_a and cz_b.
    void rapidTogglesShareOneRequest()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.toggle(platform(QStringLiteral("cz_a")));
        store.toggle(platform(QStringLiteral("cz_b")));
        settle();
        QCOMPARE(rig.service.departuresSent(), 1);
        QCOMPARE(rig.service.lastDepartures().ids.size(), 3);
    }

    // The newest entry is first and the limit is 12. After 13 selections cz_1, the oldest, has
    // dropped off and cz_2 is last.
    void history()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        for (int i = 1; i <= 13; ++i)
            store.select(platform(QStringLiteral("cz_%1").arg(i)));
        QCOMPARE(store.history().size(), 12);
        QCOMPARE(store.history().first().id, QStringLiteral("cz_13"));
        QCOMPARE(store.history().last().id, QStringLiteral("cz_2"));

        // cz_5 is already in the list, so it moves to the front. The size stays at 12 and no other
        // entry is pushed out.
        store.select(platform(QStringLiteral("cz_5")));
        QCOMPARE(store.history().size(), 12);
        QCOMPARE(store.history().first().id, QStringLiteral("cz_5"));
        QCOMPARE(idsOf(store.history()).count(QStringLiteral("cz_5")), 1);
        // The stored list must follow the same order as the one in memory, or a restart would
        // change which entries are dropped next.
        QCOMPARE(idsOf(StopSearchResult::fromStoredList(*rig.defaults().data(QStringLiteral("history"))).value()),
                 idsOf(store.history()));
    }

    // The siblings are ordered by platform code, so cz_1, cz_2 and cz_3 stand for A, B and C. An
    // empty expected id means that there is no next sibling.
    void nextSibling_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<bool>("withAdditional");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after the first") << "cz_1" << false << "cz_2";
        QTest::newRow("wraps from the last") << "cz_3" << false << "cz_1";
        // A primary missing from the siblings has no position to step from, so the first sibling
        // is taken.
        QTest::newRow("primary not among them") << "cz_9" << false << "cz_1";
        // The siblings are known here as well, but stepping to the next one is not offered while
        // more than one platform is shown.
        QTest::newRow("additional platforms") << "cz_1" << true << QString();
    }

    void nextSibling()
    {
        QFETCH(QString, primary);
        QFETCH(bool, withAdditional);
        QFETCH(QString, expected);
        Rig rig;
        DepartureStore &store = rig.make();
        const QString station = QStringLiteral("station:s");
        store.select(platform(primary, QStringLiteral("Anděl"), std::nullopt, station));
        settle();
        QCOMPARE(rig.service.stops.size(), size_t(1));
        // The answer carries no position, which is why the lookup goes on with a search by name
        // and not with a nearby query.
        rig.service.stops.back()->answer(platform(primary, QStringLiteral("Anděl"), std::nullopt, station));
        QCOMPARE(rig.service.searches.size(), size_t(1));
        // The answer is deliberately out of order, C, A, B. If the store kept the order of
        // arrival, cz_2 would follow cz_1 as the last entry and cz_3 would be followed by cz_1 for
        // the wrong reason.
        rig.service.searches.back()->answer(
            QList<StopSearchResult>{withLines(platform("cz_3", "Anděl", QStringLiteral("C"), station)),
                                    withLines(platform("cz_1", "Anděl", QStringLiteral("A"), station)),
                                    withLines(platform("cz_2", "Anděl", QStringLiteral("B"), station))});
        if (withAdditional)
            store.toggle(platform(QStringLiteral("cz_x")));
        const auto next = store.nextSibling();
        QCOMPARE(next ? next->id : QString(), expected);
    }

    void siblingLookupByPosition()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.start();
        settle();
        QCOMPARE(rig.service.stops.size(), size_t(1));
        QCOMPARE(rig.service.stops.back()->id, store.stopID());
        StopSearchResult record = platform(store.stopID(), store.stopName(), QStringLiteral("A"), QStringLiteral("st"));
        // The position in the stop's own record is what turns the second step of the lookup into a
        // nearby query.
        record.lat = 50.07532;
        record.lon = 14.44408;
        rig.changes = 0;
        rig.service.stops.back()->answer(record);
        QCOMPARE(rig.service.nearby.size(), size_t(1));
        QCOMPARE(rig.service.nearby.back()->latitude, 50.07532);

        StopSearchResult noCode = withLines(platform("cz_n", "Šumavská", std::nullopt, QStringLiteral("st")));
        // Five platforms come back and three remain. cz_nolines has no lines and cz_other belongs
        // to another station. The rest are sorted by code, with the platform without a code first:
        // none, A, B. The current stop stays in its own list.
        rig.service.nearby.back()->answer(QList<StopSearchResult>{
            withLines(platform("cz_b", "Šumavská", QStringLiteral("B"), QStringLiteral("st"))),
            platform("cz_nolines", "Šumavská", QStringLiteral("C"), QStringLiteral("st")),
            withLines(platform("cz_other", "Flora", QStringLiteral("A"), QStringLiteral("elsewhere"))),
            withLines(platform(store.stopID(), "Šumavská", QStringLiteral("A"), QStringLiteral("st"))),
            noCode,
        });
        QVERIFY(rig.service.searches.empty()); // the nearby answer held another platform
        QCOMPARE(idsOf(store.siblings()), (QStringList{"cz_n", store.stopID(), "cz_b"}));
        QCOMPARE(store.stationID(), QStringLiteral("st"));
        // The counter was reset before the first answer, so learning the station and filling the
        // siblings together cost a single announcement.
        QCOMPARE(rig.changes, 1);
    }

    // Without coordinates there is nothing to query nearby, so the stop's name is searched for,
    // with no position given to the search either.
    void siblingLookupWithoutPositionSearchesByName()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.start();
        settle();
        rig.service.stops.back()->answer(
            platform(store.stopID(), QStringLiteral("Šumavská"), std::nullopt, QStringLiteral("st")));
        QVERIFY(rig.service.nearby.empty());
        QCOMPARE(rig.service.searches.size(), size_t(1));
        QCOMPARE(rig.service.searches.back()->query, QStringLiteral("Šumavská"));
        QCOMPARE(rig.service.searches.back()->limit, 100);
        QCOMPARE(rig.service.searches.back()->near, std::nullopt);
        // A failed search leaves no siblings.
        rig.service.searches.back()->answer(failure());
        QVERIFY(store.siblings().isEmpty());
        QCOMPARE(store.nextSibling(), std::nullopt);
    }

    // A toggle made while the start-up lookup runs must not cost the
    // switch-platform control its target for the rest of the run.
    void toggleDuringTheStartUpLookupKeepsTheSiblings()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.start();
        settle();
        // This platform has another name and no station, so it cannot be mistaken for one of the
        // siblings.
        const StopSearchResult extra = platform(QStringLiteral("cz_extra"), QStringLiteral("Flora"));
        store.toggle(extra);
        // The lookup belongs to the primary stop, which the toggle left alone, so its answer must
        // still be used even though the selection has changed.
        rig.service.stops.back()->answer(
            platform(store.stopID(), store.stopName(), QStringLiteral("A"), QStringLiteral("st")));
        rig.service.searches.back()->answer(QList<StopSearchResult>{
            withLines(platform(store.stopID(), "Šumavská", QStringLiteral("A"), QStringLiteral("st"))),
            withLines(platform("cz_b", "Šumavská", QStringLiteral("B"), QStringLiteral("st")))});
        QCOMPARE(store.siblings().size(), 2);
        QCOMPARE(store.nextSibling(), std::nullopt); // while the extra platform is shown
        store.toggle(extra);
        // A failed check ends the test here, before the next line dereferences an empty optional.
        QVERIFY(store.nextSibling());
        QCOMPARE(store.nextSibling()->id, QStringLiteral("cz_b"));
    }

    void lookupForAnEarlierStopIsDropped()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        store.start();
        settle();
        // The start-up request is held on its own, because the selection may add a lookup and
        // back() would then return a different one.
        const auto startUp = rig.service.stops.back();
        store.select(
            platform(QStringLiteral("cz_other"), QStringLiteral("Flora"), std::nullopt, QStringLiteral("st2")));
        startUp->answer(platform(DepartureStore::defaultStopID, DepartureStore::defaultStopName, std::nullopt,
                                 QStringLiteral("st")));
        // Two behaviours are accepted: the late answer may be dropped at once, or it may lead to a
        // search whose result is dropped. Either way the siblings of the earlier stop must not
        // appear under the new one.
        if (!rig.service.searches.empty())
            rig.service.searches.back()->answer(QList<StopSearchResult>{
                withLines(
                    platform(DepartureStore::defaultStopID, "Šumavská", QStringLiteral("A"), QStringLiteral("st"))),
                withLines(platform("cz_b", "Šumavská", QStringLiteral("B"), QStringLiteral("st")))});
        QVERIFY(store.siblings().isEmpty());
        // The station comes from the selected platform. The late answer carries st, which would
        // show here if it were applied.
        QCOMPARE(store.stationID(), QStringLiteral("st2"));
    }

    // Siblings belong to a station, not to a single platform. Stepping between them keeps the list
    // and costs no request, while a stop of another station clears the list and starts one new
    // lookup.
    void sameStationKeepsSiblingsAndStartsNoLookup()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        const QString station = QStringLiteral("st");
        store.select(platform("cz_1", "Anděl", QStringLiteral("A"), station));
        settle();
        rig.service.stops.back()->answer(platform("cz_1", "Anděl", QStringLiteral("A"), station));
        rig.service.searches.back()->answer(
            QList<StopSearchResult>{withLines(platform("cz_1", "Anděl", QStringLiteral("A"), station)),
                                    withLines(platform("cz_2", "Anděl", QStringLiteral("B"), station))});
        const size_t lookups = rig.service.stops.size();
        store.select(*store.nextSibling());
        settle();
        QCOMPARE(store.siblings().size(), 2);
        QCOMPARE(rig.service.stops.size(), lookups);
        store.select(platform("cz_9", "Flora", QStringLiteral("A"), QStringLiteral("other")));
        // Checked before settle(): the old siblings must be gone right away, not just when the new
        // lookup is answered.
        QVERIFY(store.siblings().isEmpty());
        settle();
        QCOMPARE(rig.service.stops.size(), lookups + 1);
    }

    // The direction is the first of the next stops and is given only while a single platform is
    // shown. With two platforms there is no one direction that fits both.
    void towards()
    {
        Rig rig;
        DepartureStore &store = rig.make();
        QCOMPARE(store.towards(), std::nullopt);
        StopSearchResult a = platform(QStringLiteral("cz_a"));
        a.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Smíchovské nádraží")}, {QStringLiteral("X")}};
        store.select(a);
        QCOMPARE(store.towards(), std::optional<QString>(QStringLiteral("Smíchovské nádraží")));
        store.toggle(platform(QStringLiteral("cz_b")));
        QCOMPARE(store.towards(), std::nullopt);
    }

    void savingAZonePrunesToTheStopAndHistory()
    {
        Rig rig;
        Defaults defaults = rig.defaults();
        // The order of use decides what survives: nyc:y and nyc:z are selected below and so reach
        // the history, while gone is never selected.
        defaults.setTextDictionary(
            QStringLiteral("timeZones"),
            {{"nyc:y", "America/New_York"}, {"gone", "Asia/Tokyo"}, {"nyc:z", "America/Chicago"}});
        DepartureStore &store = rig.make();
        store.select(platform(QStringLiteral("nyc:z")));
        store.select(platform(QStringLiteral("nyc:y")));
        store.select(platform(QStringLiteral("nyc:x")));
        settle();
        DepartureSpec spec;
        spec.id = "d";
        spec.scheduled = rig.clock.now().addSecs(120);
        // The store takes the zone from the departures in the answer, and nyc:x has no other
        // source: nothing is saved for it and its id does not begin with cz_.
        spec.zone = QStringLiteral("America/Los_Angeles");
        rig.service.lastDepartures().answer(response({departure(spec)}));
        const auto zones = rig.defaults().textDictionary(QStringLiteral("timeZones"));
        QVERIFY(zones);
        // Saving the new zone also drops gone, which is neither the current stop nor in the
        // history. Without this the dictionary would grow with each stop ever visited.
        QCOMPARE(zones->keys(), (QStringList{"nyc:x", "nyc:y", "nyc:z"}));
        QCOMPARE(zones->value("nyc:x"), QStringLiteral("America/Los_Angeles"));
        QCOMPARE(store.timeZone()->id(), QByteArray("America/Los_Angeles"));
    }

    // An answer for several stops does not say whose zone it carries.
    void zoneOfAnotherStopIsNotSavedUnderThePrimary_data()
    {
        QTest::addColumn<QString>("additionalStation");
        QTest::addColumn<bool>("saved");
        // The zone is saved only if the additional platform is known to share the primary's
        // station, st. A missing station is treated like a different one.
        QTest::newRow("platform of another stop") << QStringLiteral("elsewhere") << false;
        QTest::newRow("platform without a station") << QString() << false;
        QTest::newRow("platform of the same station") << QStringLiteral("st") << true;
    }

    void zoneOfAnotherStopIsNotSavedUnderThePrimary()
    {
        QFETCH(QString, additionalStation);
        QFETCH(bool, saved);
        Rig rig;
        DepartureStore &store = rig.make();
        // The empty text of the row becomes a missing station here, so the store sees an unknown
        // station and not one with an empty id.
        store.select(platform(QStringLiteral("cz_p"), QStringLiteral("Anděl"), std::nullopt, QStringLiteral("st")),
                     {platform(QStringLiteral("nyc:1"), QStringLiteral("Times Sq"), std::nullopt,
                               additionalStation.isEmpty() ? std::nullopt : std::optional(additionalStation))});
        settle();
        DepartureSpec spec;
        spec.id = "d";
        spec.scheduled = rig.clock.now().addSecs(120);
        spec.zone = QStringLiteral("America/New_York");
        rig.service.lastDepartures().answer(response({departure(spec)}));
        const auto zones = rig.defaults().textDictionary(QStringLiteral("timeZones"));
        // The dictionary may be absent altogether when nothing was saved, so its presence is
        // checked before the key is looked up.
        QCOMPARE(zones.has_value() && zones->contains(QStringLiteral("cz_p")), saved);
        // After the extra platform leaves, the primary's own zone returns.
        store.select(platform(QStringLiteral("cz_q")));
        // Going by way of cz_q makes this a real change of stop, so the zone is worked out anew. A
        // saved zone wins over the prefix rule; without one, cz_p gets Prague.
        store.select(platform(QStringLiteral("cz_p")));
        QCOMPARE(store.timeZone()->id(), saved ? QByteArray("America/New_York") : QByteArray("Europe/Prague"));
    }
};

// The tests need an event loop for settle() and the queued refreshes but no windows, so a main
// function without the GUI is enough.
QTEST_GUILESS_MAIN(TestDepartureStore)
#include "tst_departurestore.moc"
