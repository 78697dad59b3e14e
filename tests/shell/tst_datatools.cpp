// The data tools: which the command line queues, their exact lines, how the
// first to finish ends the run, and a dump of the real program against the
// stand-in service.

#include "AppInfo.h"
#include "StoreFixture.h"
#include "HttpResponder.h"
#include "WorkProgress.h"

#include "AppDelegate.h"
#include "EntryPoint.h"
#include "DataTools.h"
#include "L.h"
#include "ServiceRoot.h"
#include "StandinProcess.h"
#include "VehicleCasting.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace StoreFixture;

namespace {

// The program name goes in front because the parser takes a whole command line. std::get throws if
// the arguments are read as anything but a LaunchOptions, so this helper suits only command lines
// that parse to a normal run.
LaunchOptions args(const QStringList &rest)
{
    return std::get<LaunchOptions>(LaunchOptions::read(QStringList{QStringLiteral("velbo")} + rest));
}

// An argument left as nullopt stays unset in the departure, which is how the rows tell a missing
// field from an empty one. No time is set here, so a row that needs one uses departureAt instead.
Departure trainDeparture(std::optional<QString> tripName, std::optional<QString> route, std::optional<QString> carrier,
                         std::optional<QString> trainName)
{
    Departure d;
    d.id = QStringLiteral("t");
    d.trip.shortName = std::move(tripName);
    d.route.shortName = std::move(route);
    // The carrier object is created only when there is a name for it. "No carrier" therefore means
    // the whole object is absent, not a carrier without a name.
    if (carrier) {
        Departure::Trip::Carrier c;
        c.name = carrier;
        d.trip.carrier = c;
    }
    d.trip.trainName = std::move(trainName);
    return d;
}

// Collects what the tools print and whether they ended the run.
struct Console
{
    QStringList lines;
    int finishes = 0;
    std::optional<DockGeometry> dock;
    // Holds the fake service, clock and defaults that the services below point into, so each
    // Console is isolated from the others in the same test.
    Rig rig;

    // The callbacks capture this and the clock is passed by address. The Console must therefore
    // outlive the DataTools built from it and must not move. The tests declare the console first,
    // so it is destroyed last.
    DataTools::Services services()
    {
        DataTools::Services s;
        s.client = rig.service.client();
        // A factory rather than a ready store: each call builds a new one. It shares the rig's
        // service and clock with the tools that ask directly, so a test finds every request in the
        // same place.
        s.makeStore = [this] {
            DepartureStore::Services store;
            store.client = rig.service.client();
            store.clock = &rig.clock;
            store.defaults = rig.defaults();
            store.network = std::make_unique<FakeNetwork>();
            store.demoChristmas = false;
            return std::make_unique<DepartureStore>(std::move(store));
        };
        // Read when it is called, not when services() runs. Left at nullopt, it stands for a run
        // without a dock.
        s.dockGeometry = [this] { return dock; };
        s.clock = &rig.clock;
        s.printLine = [this](const QString &line) { lines.append(line); };
        // Counts instead of quitting, so a test can tell a run that ended once from one that ended
        // twice or not at all.
        s.finish = [this] { ++finishes; };
        return s;
    }
};

} // namespace

// Qt Test runs initTestCase first, then each slot once, or once per row where a slot of the same
// name ending in _data fills a table. Line formats are checked on static functions, the run logic
// on a DataTools with fake services, and the last few slots use real HTTP or the real executable.
class TestDataTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void queue_data();
    void queue();
    void queryToolLeavesFirstRunAlone();
    void trainLine_data();
    void trainLine();
    void nearbyLine_data();
    void nearbyLine();
    void dumpLine_data();
    void dumpLine();
    void decimalText_data();
    void decimalText();
    void dockLine();
    void trainTestPrintsAndEnds();
    void trainTestFailureIsSilent();
    void nearbyFailurePrintsError();
    void dumpWithoutDock();
    void serviceTextIsPrintedSafely_data();
    void serviceTextIsPrintedSafely();
    void firstToFinishEndsTheRun();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void tricklingServerEndsEveryTool_data();
    void tricklingServerEndsEveryTool();
    void dumpAgainstStandin();

private:
    // The service of the requests these suites send for real: the root is
    // read once per process.
    HttpResponder m_service;
};

void TestDataTools::initTestCase()
{
    L::overrideForTesting(false);
    // Listening comes before the variable is set, since the port number written into the address
    // is that of the listening server. Both must happen before the first real request reads the
    // root.
    QVERIFY(m_service.listen());
    qputenv(ServiceRoot::overrideVariable, "http://127.0.0.1:" + QByteArray::number(m_service.port()));
}

void TestDataTools::queue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("train");
    QTest::addColumn<std::optional<std::pair<double, double>>>("nearby");
    QTest::addColumn<bool>("dump");

    using Near = std::optional<std::pair<double, double>>;
    QTest::newRow("none") << QStringList() << false << Near() << false;
    QTest::newRow("dump") << QStringList{QStringLiteral("--dump")} << false << Near() << true;
    // The tool's flag is found even when it is not the first argument.
    QTest::newRow("train test after another flag")
        << QStringList{QStringLiteral("--settings"), QStringLiteral("--train-test")} << true << Near() << false;
    QTest::newRow("nearby") << QStringList{QStringLiteral("--nearby"), QStringLiteral("50.08"), QStringLiteral("14.43")}
                            << false << Near(std::pair(50.08, 14.43)) << false;
    // Both values start with a dash, as flags do. They must still be taken as the two coordinates
    // of --nearby.
    QTest::newRow("nearby, southern and western")
        << QStringList{QStringLiteral("--nearby"), QStringLiteral("-33.86"), QStringLiteral("-151.2")} << false
        << Near(std::pair(-33.86, -151.2)) << false;
    // The tools do not exclude each other: one command line may queue several, and the first to
    // finish then decides when the run ends.
    QTest::newRow("dump and nearby") << QStringList{QStringLiteral("--dump"), QStringLiteral("--nearby"),
                                                    QStringLiteral("1"), QStringLiteral("2")}
                                     << false << Near(std::pair(1.0, 2.0)) << true;
}

void TestDataTools::queue()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, train);
    QFETCH(bool, dump);
    const DataTools::Queue q = EntryPoint::dataTools(args(arguments));
    QCOMPARE(q.trainTest, train);
    // QTEST looks up the expected value by column name. QFETCH would need the type spelled out,
    // and the comma inside the pair's template arguments would split the macro's parameters.
    QTEST(q.nearby, "nearby");
    QCOMPARE(q.dump, dump);
    QCOMPARE(q.any(), train || q.nearby.has_value() || dump);
}

void TestDataTools::queryToolLeavesFirstRunAlone()
{
    Rig rig; // a settings folder of its own
    const auto queryTool = [](bool queued) {
        AppDelegate::Options options;
        options.queryToolQueued = queued;
        return options;
    };
    QVERIFY(!AppDelegate(args({QStringLiteral("--dump")}), queryTool(true)).decidesOnboarding());
    // The counterpart to the check above: with the same fresh settings and no tool queued, the
    // delegate does decide about onboarding. Without it, the first check could pass merely because
    // these settings never lead to onboarding.
    QVERIFY(AppDelegate(args({}), queryTool(false)).decidesOnboarding());
}

void TestDataTools::trainLine_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<QString>("line");
    // The expected family comes from VehicleCasting itself. These rows pin the line's layout and
    // which values are handed over, so a change in the casting rules does not break them.
    QTest::newRow("all known") << trainDeparture(QStringLiteral("R 1234"), QStringLiteral("R18"),
                                                 QStringLiteral("České dráhy"), QStringLiteral("Jizera"))
                               << QStringLiteral("R 1234 | R18 | České dráhy | Jizera -> ")
            + VehicleCasting::trainFamily(u"R 1234", u"R18", u"České dráhy");
    // A missing trip name falls back to the route name, so S1 appears twice and is also what the
    // casting gets as trip name. The carrier prints as a dash, but the casting is given an empty
    // text, not the dash.
    QTest::newRow("no trip name, no carrier, no train name")
        << trainDeparture(std::nullopt, QStringLiteral("S1"), std::nullopt, std::nullopt)
        << QStringLiteral("S1 | S1 | - | - -> ") + VehicleCasting::trainFamily(u"S1", u"S1", u"");
    // With no route name to fall back on, the first two columns stay blank. Only carrier and train
    // name have a dash as placeholder.
    QTest::newRow("nothing") << trainDeparture(std::nullopt, std::nullopt, std::nullopt, std::nullopt)
                             << QStringLiteral(" |  | - | - -> ") + VehicleCasting::trainFamily(u"", u"", u"");
}

void TestDataTools::trainLine()
{
    QFETCH(Departure, departure);
    QTEST(DataTools::trainLine(departure), "line");
}

void TestDataTools::nearbyLine_data()
{
    QTest::addColumn<StopSearchResult>("platform");
    QTest::addColumn<QString>("line");

    StopSearchResult full = platform(QStringLiteral("p"), QStringLiteral("Anděl"), QStringLiteral("A"));
    full.platformType = QStringLiteral("tram");
    full.distanceMeters = 120;
    // One line more than is printed: of 4, 5, 7, 9 and 10, the output keeps the first four in
    // their order and drops 10.
    full.lines = QList<StopSearchResult::Line>{{QStringLiteral("4"), {}, {}},
                                               {QStringLiteral("5"), {}, {}},
                                               {QStringLiteral("7"), {}, {}},
                                               {QStringLiteral("9"), {}, {}},
                                               {QStringLiteral("10"), {}, {}}};
    QTest::newRow("first four lines") << full << QStringLiteral("%1 Anděl tram 120 m 4,5,7,9").arg(*full.badge());

    StopSearchResult bare = platform(QStringLiteral("p"), QStringLiteral("Na Knížecí"));
    // Guards the premise of the next row. If the fixture's platform had a badge, the bullet
    // expected there would be wrong for a reason unrelated to the format.
    QVERIFY(!bare.badge());
    // Each missing part has its own placeholder: a bullet for the badge, a question mark for the
    // type, -1 for the distance. An empty list of lines leaves the space after "m", so the
    // trailing blank is part of the expected text.
    QTest::newRow("no badge, type, distance or lines") << bare << QStringLiteral("• Na Knížecí ? -1 m ");
}

void TestDataTools::nearbyLine()
{
    QFETCH(StopSearchResult, platform);
    QTEST(DataTools::nearbyLine(platform), "line");
}

void TestDataTools::dumpLine_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<int>("inMs");
    QTest::addColumn<QString>("line");

    const QDateTime now = FakeClock::defaultStart();
    // 90900 ms prints as 90s, so the fraction is dropped, not rounded up to 91. The line name is
    // padded on the left to three characters, which keeps the columns aligned.
    QTest::newRow("no vehicle") << departureAt(QStringLiteral("a"), now, QStringLiteral("9")) << 90900
                                << QStringLiteral("  9  Sídliště Spořilov  in 90s  vehicle=unknown #- (-)");

    Departure known = departureAt(QStringLiteral("b"), now, QStringLiteral("176"));
    VehicleInfo vehicle;
    vehicle.vehicleVisualFamily = QStringLiteral("bus_sor_nb12");
    vehicle.vehicleRegistrationNumber = QStringLiteral("3456");
    vehicle.vehicleProfile = VehicleInfo::Profile{QStringLiteral("SOR NB 12 City")};
    known.trip.vehicle = vehicle;
    // Looks like QString::arg markers on purpose. If the line were built by chained arg calls, a
    // later value would be put in place of the %1 or %2 that came in with the headsign.
    known.trip.headsign = QStringLiteral("100%2 %1 Karlovo náměstí");
    QTest::newRow("vehicle known, percent signs kept")
        << known << -500
        << QStringLiteral("176  100%2 %1 Karlovo náměstí  in 0s  vehicle=bus_sor_nb12 #3456 (SOR NB 12 City)");

    Departure longLine = departureAt(QStringLiteral("c"), now, QStringLiteral("X-A"));
    longLine.route.shortName.reset();
    longLine.trip.headsign.reset();
    // -1500 ms gives -1s and, in the row before, -500 ms gives 0s: the division truncates towards
    // zero, where rounding down would give -2s and -1s. A missing line name is padded like a real
    // one.
    QTest::newRow("no line, no headsign, just gone")
        << longLine << -1500 << QStringLiteral("  ?  ?  in -1s  vehicle=unknown #- (-)");
}

void TestDataTools::dumpLine()
{
    QFETCH(Departure, departure);
    QFETCH(int, inMs);
    // The departure leaves at now + inMs.
    const QDateTime now = departure.time()->addMSecs(-inMs);
    QTEST(DataTools::dumpLine(departure, now), "line");
}

// A number always shows that it is a decimal: 50 becomes 50.0. Otherwise the shortest digits are
// used, so 0.1 stays 0.1, and a value already in exponent form, such as 1e+16, gets no added ".0".
void TestDataTools::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 50.0 << QStringLiteral("50.0");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("half") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("shortest") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("negative") << -48.0 << QStringLiteral("-48.0");
    QTest::newRow("huge") << 1e16 << QStringLiteral("1e+16");
}

void TestDataTools::decimalText()
{
    QFETCH(double, value);
    QTEST(DataTools::decimalText(value), "text");
}

void TestDataTools::dockLine()
{
    DockGeometry g;
    g.screen.frame = QRectF(0, 0, 1440, 900);
    g.groundY = 50;
    // The fractions show that the pill's edges are cut to whole numbers: 394.9 prints as 394,
    // where rounding would give 395. The ground and the screen keep their decimals.
    g.pillMinX = 394.9;
    g.pillMaxX = 1046.2;
    g.isExact = true;
    QCOMPARE(DataTools::dockLine(g),
             QStringLiteral("dock: ground 50.0 pill 394…1046 exact=true screen (0.0, 0.0, 1440.0, 900.0)"));
}

void TestDataTools::trainTestPrintsAndEnds()
{
    Console console;
    DataTools tools(console.services());
    // The fields are the train test, the nearby coordinates and the dump, in that order, so this
    // queues the train test alone.
    tools.enqueue({true, std::nullopt, false});
    // Queued: nothing runs before the event loop does.
    QCOMPARE(console.rig.service.departuresSent(), 0);
    settle();
    // settle() has let the event loop run, and the queued tool has now sent its request, for the
    // one fixed stop it checks.
    QCOMPARE(console.rig.service.lastDepartures().ids, QStringList{DataTools::trainTestStopID});
    console.rig.service.lastDepartures().answer(response({
        trainDeparture(QStringLiteral("Ex 141"), QStringLiteral("Ex1"), QStringLiteral("České dráhy"), std::nullopt),
        trainDeparture(QStringLiteral("Os 2604"), QStringLiteral("S49"), std::nullopt, std::nullopt),
    }));
    // One line per departure and a single finish for the whole answer, not one per line.
    QCOMPARE(console.lines.size(), 2);
    QVERIFY(console.lines[0].startsWith(QStringLiteral("Ex 141 | Ex1 | České dráhy | - -> ")));
    QCOMPARE(console.finishes, 1);
}

void TestDataTools::trainTestFailureIsSilent()
{
    Console console;
    DataTools tools(console.services());
    // Called directly instead of queued, so the request is there at once and no settle() is
    // needed.
    tools.runTrainTest();
    console.rig.service.lastDepartures().answer(failure());
    QVERIFY(console.lines.isEmpty());
    // Even a silent failure must call finish, since that is what ends the run; otherwise the
    // program would wait on after its only request had failed.
    QCOMPARE(console.finishes, 1);
}

void TestDataTools::nearbyFailurePrintsError()
{
    Console console;
    DataTools tools(console.services());
    tools.runNearby(50.08, 14.43);
    // Checked before the element is used: if no request had been sent, indexing the empty
    // container would be undefined behaviour instead of a plain test failure.
    QCOMPARE(console.rig.service.nearby.size(), size_t(1));
    QCOMPARE(console.rig.service.nearby[0]->latitude, 50.08);
    console.rig.service.nearby[0]->answer(failure(QStringLiteral("The Internet connection appears to be offline.")));
    QCOMPARE(console.lines, QStringList{QStringLiteral("failed: The Internet connection appears to be offline.")});
    QCOMPARE(console.finishes, 1);
}

// Each control or direction character becomes exactly one replacement character. It is not
// dropped, and the harmless characters around it stay, so the output shows that something was
// there.
void TestDataTools::serviceTextIsPrintedSafely_data()
{
    const QString bad(QChar::ReplacementCharacter);
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    // The literal is split after \x07 because a hex escape takes as many hex digits as follow.
    // Unsplit, the A of the name would be read as part of the escape.
    QTest::newRow("terminal title escape") << QStringLiteral("\x1b]0;owned\x07"
                                                             "Anděl")
                                           << bad + QStringLiteral("]0;owned") + bad + QStringLiteral("Anděl");
    QTest::newRow("carriage return") << QStringLiteral("Anděl\rFAKE")
                                     << QStringLiteral("Anděl") + bad + QStringLiteral("FAKE");
    QTest::newRow("tab and newline") << QStringLiteral("a\tb\nc")
                                     << QStringLiteral("a") + bad + QStringLiteral("b") + bad + QStringLiteral("c");
    // U+009B does the work of ESC and [ in a single character, so catching ESC alone would not be
    // enough.
    QTest::newRow("C1 control sequence introducer") << QStringLiteral("\u009b31mA") << bad + QStringLiteral("31mA");
    QTest::newRow("delete") << QStringLiteral("A\u007f") << QStringLiteral("A") + bad;
    // This character makes a terminal show what follows from right to left, so gnp.exe would be
    // seen as exe.png.
    QTest::newRow("right-to-left override") << QStringLiteral("\u202egnp.exe") << bad + QStringLiteral("gnp.exe");
    QTest::newRow("embedding and pop") << QStringLiteral("\u202bx\u202c") << bad + QStringLiteral("x") + bad;
    QTest::newRow("isolates") << QStringLiteral("\u2066x\u2067y\u2068z\u2069")
                              << bad + "x" + bad + "y" + bad + "z" + bad;
    // Accents, the dash and the low and high quotation marks must come through untouched, which
    // rules out a filter that simply keeps ASCII.
    QTest::newRow("Czech text unchanged")
        << QStringLiteral("Náměstí Míru – Žižkov, „U Čápa“") << QStringLiteral("Náměstí Míru – Žižkov, „U Čápa“");
}

// Sends the same text through four places where outside text reaches the output: a platform name,
// an error message, a train name and the stop name heading the dump. Each has a Console of its
// own, so the lines do not mix.
void TestDataTools::serviceTextIsPrintedSafely()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);

    Console nearby;
    DataTools nearbyTool(nearby.services());
    nearbyTool.runNearby(50.08, 14.43);
    // Filled by hand with only an id and a name, so the rest of the line consists of known
    // placeholders and the name is the only part that varies.
    StopSearchResult platform;
    platform.id = QStringLiteral("p");
    platform.displayName = text;
    nearby.rig.service.nearby[0]->answer(QList<StopSearchResult>{platform});
    QCOMPARE(nearby.lines, QStringList{QStringLiteral("• %1 ? -1 m ").arg(printed)});

    Console failing;
    DataTools failingTool(failing.services());
    failingTool.runNearby(50.08, 14.43);
    failing.rig.service.nearby[0]->answer(failure(text));
    QCOMPARE(failing.lines, QStringList{QStringLiteral("failed: ") + printed});

    Console train;
    DataTools trainTool(train.services());
    trainTool.runTrainTest();
    train.rig.service.lastDepartures().answer(response({trainDeparture(QStringLiteral("Os 1"), {}, {}, text)}));
    QCOMPARE(train.lines.size(), 1);
    QVERIFY2(train.lines[0].startsWith(QStringLiteral("Os 1 |  | - | ") + printed + QStringLiteral(" -> ")),
             qPrintable(train.lines[0]));

    Console dump;
    DataTools dumpTool(dump.services());
    dumpTool.runDump();
    settle();
    dump.rig.service.lastDepartures().answer(response({}, {{text, QStringLiteral("A"), {}, {}}}));
    // value(0) yields an empty string when nothing was printed, so a missing line shows up as a
    // failed comparison and not as an access out of range. The second blank separates the stop
    // from an error text that is absent here.
    QCOMPARE(dump.lines.value(0), printed + QStringLiteral(" A "));
}

void TestDataTools::dumpWithoutDock()
{
    Console console;
    DataTools tools(console.services());
    tools.runDump();
    settle();
    const QDateTime now = console.rig.clock.now();
    QList<Departure> departures;
    // Eight departures, one minute apart, are more than the dump prints, so the count below also
    // proves the limit of six.
    for (int i = 0; i < 8; ++i)
        departures.append(departureAt(QString::number(i), now.addSecs(60 * (i + 1))));
    console.rig.service.lastDepartures().answer(
        response(departures, {{QStringLiteral("Šumavská"), QStringLiteral("A"), {}, {}}}));
    // Header, then six departures; no dock line without a dock geometry.
    QCOMPARE(console.lines.size(), 7);
    QCOMPARE(console.lines[0], QStringLiteral("Šumavská A "));
    // The first departure is at now + 60 s. The fake clock has not moved since, so the countdown
    // is exactly 60s however long the test takes.
    QCOMPARE(console.lines[1], QStringLiteral("  9  Sídliště Spořilov  in 60s  vehicle=unknown #- (-)"));
    QCOMPARE(console.finishes, 1);

    // With a dock, and a failed fetch: the error text ends the first line.
    Console second;
    DockGeometry g;
    g.screen.frame = QRectF(0, 0, 1440, 900);
    g.groundY = 3;
    g.pillMinX = 460;
    g.pillMaxX = 980;
    // Must be set before the dump asks for the geometry. isExact is not assigned here and comes
    // out as false in the expected line.
    second.dock = g;
    DataTools tools2(second.services());
    tools2.runDump();
    settle();
    second.rig.service.lastDepartures().answer(failure(QStringLiteral("Bad status 503")));
    // The heading and the dock line: a failed fetch leaves no departures to list, but it does not
    // suppress the dock line.
    QCOMPARE(second.lines.size(), 2);
    QVERIFY2(second.lines[0].endsWith(QStringLiteral(" Bad status 503")), qPrintable(second.lines[0]));
    QCOMPARE(second.lines[1],
             QStringLiteral("dock: ground 3.0 pill 460…980 exact=false screen (0.0, 0.0, 1440.0, 900.0)"));
}

void TestDataTools::firstToFinishEndsTheRun()
{
    Console console;
    DataTools tools(console.services());
    // Queues the train test and the nearby search together. After settle() both requests are open,
    // and the test chooses which is answered first.
    tools.enqueue({true, std::pair(1.0, 2.0), false});
    settle();
    // An empty result is a success that prints nothing, yet it ends the run. That leaves the list
    // of lines empty, so the check below would notice a single line from the late train check.
    console.rig.service.nearby[0]->answer(QList<StopSearchResult>{});
    QCOMPARE(console.finishes, 1);
    // The train check answers later: the run is over, it prints nothing.
    console.rig.service.lastDepartures().answer(response({trainDeparture(QStringLiteral("R 1"), {}, {}, {})}));
    QVERIFY(console.lines.isEmpty());
    QCOMPARE(console.finishes, 1);
}

void TestDataTools::tricklingServerEndsEveryTool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("printed");
    // Each tool reports the same time-out in its own way: the train check says nothing, the nearby
    // search prints a "failed:" line, and the dump puts the text after the stop in its heading.
    QTest::newRow("train check") << QStringList{QStringLiteral("--train-test")} << QStringList();
    QTest::newRow("nearby") << QStringList{QStringLiteral("--nearby"), QStringLiteral("50.1"), QStringLiteral("14.4")}
                            << QStringList{QStringLiteral("failed: The request timed out.")};
    QTest::newRow("dump") << QStringList{QStringLiteral("--dump")}
                          << QStringList{QStringLiteral("Šumavská A The request timed out.")};
}

void TestDataTools::tricklingServerEndsEveryTool()
{
    QFETCH(QStringList, arguments);
    // A body that never pauses long enough for the silence time-out: only
    // the deadline, on the tools' own clock, ends each request.
    HttpResponder &server = m_service;
    // The server is shared by all rows, so what the previous row left is cleared first. Otherwise
    // the wait for streamed data could pass at once and the count of requests would be too high.
    server.received.clear();
    server.streamed = 0;
    server.handler = [](const HttpResponder::Received &) {
        HttpResponder::Answer answer;
        // One blank every 10 ms, without end: data keeps arriving, but the answer is never
        // complete.
        answer.stream = [] { return QByteArray(" "); };
        answer.every = std::chrono::milliseconds(10);
        return answer;
    };
    Console console;
    VelboAPI::Setup setup;
    setup.installID = [] { return QStringLiteral("id"); };
    // The deadline runs on the fake clock, so the test moves time forward by hand and need not
    // wait for it.
    setup.clock = &console.rig.clock;

    DataTools::Services services = console.services();
    // The live client has to replace the fake one both here and in the store factory below. Left
    // in one place, the fake would keep that tool's request from ever reaching the server.
    services.client = DepartureStore::Client::live(setup);
    services.makeStore = [&console, setup] {
        DepartureStore::Services store;
        store.client = DepartureStore::Client::live(setup);
        store.clock = &console.rig.clock;
        store.defaults = console.rig.defaults();
        store.network = std::make_unique<FakeNetwork>();
        store.demoChristmas = false;
        return std::make_unique<DepartureStore>(std::move(store));
    };
    DataTools tools(std::move(services));
    tools.enqueue(EntryPoint::dataTools(args(arguments)));
    // Waits until the body is really flowing, so the clock is moved during a transfer and not
    // before the request has arrived.
    QTRY_VERIFY(server.streamed >= 3);
    // Stops one millisecond short of the deadline to show that nothing ends the request early; the
    // next step supplies that millisecond. Together the two pin the exact limit.
    console.rig.clock.advance(setup.deadline - std::chrono::milliseconds(1));
    QCOMPARE(console.finishes, 0);
    console.rig.clock.advance(std::chrono::milliseconds(1));
    QTRY_COMPARE(console.finishes, 1);
    QTEST(console.lines, "printed");
    // A request that timed out is not sent again: the server has seen one in the whole run.
    QCOMPARE(server.received.size(), 1);
}

void TestDataTools::dumpAgainstStandin()
{
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);

    // A fresh, empty folder for the program's settings, so the run neither reads nor changes those
    // of the person running the tests. It is removed when the test returns.
    QTemporaryDir config;
    QProcess velbo;
    velbo.setProcessEnvironment(standin.environment(config.path()));
    velbo.setProgram(QStringLiteral(VELBO_EXECUTABLE));
    velbo.setArguments({QStringLiteral("--dump")});
    velbo.start();
    const bool finished = velbo.waitForFinished(WorkProgress::hungMs);
    // The kill comes before QVERIFY because a failed QVERIFY returns from the function at once.
    if (!finished)
        velbo.kill();
    QVERIFY(finished);
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), 0);

    const QStringList lines =
        QString::fromUtf8(velbo.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The heading plus one to six departures.
    QVERIFY2(lines.size() >= 2 && lines.size() <= 7, qPrintable(lines.join(QLatin1Char('\n'))));
    // The default stop, no error.
    QCOMPARE(lines[0], QStringLiteral("Šumavská A "));
    // The line name must fill exactly three characters, and the seconds may be negative for a
    // departure that has just left. A dock line does not match, so the loop would reject one.
    const QRegularExpression departure(QStringLiteral("^.{3}  .+  in -?\\d+s  vehicle=\\S+ #.+ \\(.+\\)$"));
    for (const QString &line : lines.mid(1))
        QVERIFY2(departure.match(line).hasMatch(), qPrintable(line));
}

void TestDataTools::answersWithoutADisplay_data()
{
    // Over SSH: no DISPLAY, no platform asked for.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Empty means that the row makes no claim about the first line, not that the line is blank.
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QByteArray>("said"); // standard error; empty: nothing of ours
    QTest::newRow("nearby") << QStringList{QStringLiteral("--nearby"), QStringLiteral("50.08"), QStringLiteral("14.43")}
                            << 0 << QString() << QByteArray();
    QTest::newRow("dump") << QStringList{QStringLiteral("--dump")} << 0 << QStringLiteral("Šumavská A ")
                          << QByteArray();
    // The row exists only in builds whose feed address is empty. With a feed, the command would
    // have something to check and would not print this text.
    if (!*AppInfo::updateFeed)
        QTest::newRow("update check without a feed")
            << QStringList{QStringLiteral("--check-updates")} << 0
            << QStringLiteral("This build of Velbo has no update feed; it does not check for updates.") << QByteArray();
    // The board itself needs one, and says so in one line.
    QTest::newRow("the board") << QStringList() << 1 << QString()
                               << QByteArray("velbo: this needs an X display, and DISPLAY is not set\n");
    // The folder in this path does not exist, yet the expected message is about the display.
    QTest::newRow("a picture") << QStringList{QStringLiteral("--snapshot"), QStringLiteral("/nonexistent/b.png")} << 1
                               << QString() << QByteArray("velbo: this needs an X display, and DISPLAY is not set\n");
}

void TestDataTools::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, firstLine);
    QFETCH(QByteArray, said);
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    QTemporaryDir config;
    QProcessEnvironment env = standin.environment(config.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("tty"));
    QProcess velbo;
    velbo.setProcessEnvironment(env);
    velbo.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    const bool finished = velbo.waitForFinished(WorkProgress::hungMs);
    if (!finished)
        velbo.kill();
    QVERIFY(finished);
    const QByteArray err = velbo.readAllStandardError();
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    // QVERIFY2 instead of QCOMPARE, so that a wrong exit code is reported together with what the
    // program wrote to standard error.
    QVERIFY2(velbo.exitCode() == status, err.constData());
    const QStringList lines =
        QString::fromUtf8(velbo.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (status == 0) {
        QVERIFY2(!lines.isEmpty(), err.constData());
        if (!firstLine.isEmpty())
            QCOMPARE(lines.first(), firstLine);
        // No panel to measure: the dump ends without its dock line.
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QStringLiteral("dock:")), qPrintable(line));
    } else {
        // When the run fails, the reason goes to standard error only, so a script reading the
        // output gets nothing it could take for an answer.
        QVERIFY(lines.isEmpty());
    }
    // Qt may warn about the environment besides; of ours, at most the one line.
    const QList<QByteArray> errLines = err.split('\n');
    // Counts the lines with the program's own prefix. A bare search for the expected text would
    // miss a second message beside it.
    const auto own = std::count_if(errLines.begin(), errLines.end(),
                                   [](const QByteArray &line) { return line.startsWith("velbo:"); });
    QVERIFY2(own == (said.isEmpty() ? 0 : 1) && err.contains(said), err.constData());
    // The more general message about an unreachable display must not appear either: with no
    // display named, there is none to try to reach.
    QVERIFY2(!err.contains("cannot reach the X display"), err.constData());
}

int main(int argc, char **argv)
{
    // The application object comes first because the test object owns a network server and its
    // slots rely on the event loop. Being declared later, the test is also destroyed before the
    // application.
    QApplication app(argc, argv);
    TestDataTools test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datatools.moc"
