// The location provider's states against a fake source, its log lines and
// environment switches, and the QtPositioning backend on a simulated NMEA
// source.
#include "FakePositionSource.h"
#include "LocationProvider.h"
#include "QtPositionSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>
#include <memory>

using Coordinate = PositionSource::Coordinate;
using Authorization = PositionSource::Authorization;
using Failure = PositionSource::Failure;

// QTest::addColumn() refuses a type that is not declared as a metatype, and the declaration has to
// stand at namespace scope ahead of the tables that use it.
Q_DECLARE_METATYPE(PositionSource::Authorization)
Q_DECLARE_METATYPE(PositionSource::Coordinate)

namespace {

// Anděl, Prague.
const Coordinate andel{50.0712, 14.4036};

// `metres` due north of `from`, as the positioning library measures.
Coordinate north(const Coordinate &from, double metres)
{
    // Azimuth 0 is due north, so the longitude stays put: 2000 m from andel adds about 0.018
    // degrees of latitude.
    const QGeoCoordinate to = QGeoCoordinate(from.latitude, from.longitude).atDistanceAndAzimuth(metres, 0);
    return {to.latitude(), to.longitude()};
}

// Delivers the state changes the provider hands to its own thread.
void settle()
{
    // Handles what is already queued and returns. A test that reads the provider's state after a
    // report without calling this first still sees the state from before the report.
    QCoreApplication::processEvents();
}

// A provider on a fake source that collects its log lines.
struct Rig
{
    // The defaults describe the plain case: permission granted, locating allowed, logs on. Passing
    // switches explicitly also keeps the tests independent of the environment variables that
    // processSwitches() reads.
    explicit Rig(Authorization status = Authorization::authorizedWhenInUse,
                 LocationProvider::Switches switches = {.neverLocates = false, .logs = true})
    {
        auto fake = std::make_unique<FakePositionSource>(status);
        // The raw pointer has to be taken before the move below, which leaves `fake` empty.
        source = fake.get();
        // The log sink captures `this` and appends to `lines`, so a Rig has to stay at the address
        // where it was built.
        provider = std::make_unique<LocationProvider>(LocationProvider::Setup{
            std::move(fake), switches, [this](const QString &line) { lines.append(line); }, {}});
    }

    // Lets a test play the platform's part after ownership has moved. It dangles once `provider`
    // is reset, so nothing may go through it after that.
    FakePositionSource *source = nullptr; // owned by the provider
    // Declared ahead of `provider` and therefore destroyed after it: the sink has a live list to
    // write to for as long as the provider exists.
    QStringList lines;
    std::unique_ptr<LocationProvider> provider;
};

} // namespace

// The slots up to processSwitchesAreReadOnce() drive a LocationProvider through the fake source;
// those after it run QtPositionSource, alone or under a provider, with no service or a simulated
// one. A slot ending in _data fills the rows, and the slot of the same name runs once per row with
// fresh objects.
class TestLocationProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The last known position
    // belongs to the class, not to one provider, so without the reset a position from one row
    // would show up in the next and break tests such as creation(), which expect none.
    void init() { LocationProvider::forgetLastKnown(); }

    void creation_data()
    {
        QTest::addColumn<Authorization>("status");
        QTest::addColumn<bool>("needsPermission");
        // The flag means "not decided yet", not "not granted": restricted and denied give false
        // just as the granted states do.
        QTest::newRow("not determined") << Authorization::notDetermined << true;
        QTest::newRow("restricted") << Authorization::restricted << false;
        QTest::newRow("denied") << Authorization::denied << false;
        QTest::newRow("always") << Authorization::authorizedAlways << false;
        QTest::newRow("when in use") << Authorization::authorizedWhenInUse << false;
    }

    // Building asks the platform for nothing, and a denial shows only once
    // request() runs or the platform reports it.
    void creation()
    {
        QFETCH(Authorization, status);
        QFETCH(bool, needsPermission);
        Rig rig(status);
        QCOMPARE(rig.provider->needsPermission(), needsPermission);
        QCOMPARE(rig.provider->unavailable(), false);
        QCOMPARE(rig.provider->coordinate(), std::nullopt);
        QCOMPARE(rig.provider->isRequesting(), false);
        QCOMPARE(rig.source->locationRequests(), 0);
        QCOMPARE(rig.source->permissionRequests(), 0);
        QVERIFY(rig.lines.isEmpty());
    }

    void requestByStatus_data()
    {
        QTest::addColumn<Authorization>("status");
        QTest::addColumn<bool>("services");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<int>("permissionRequests");
        QTest::addColumn<int>("locationRequests");
        QTest::addColumn<QString>("line");
        // The number after "status" is the integer value of Authorization, from 0 for
        // notDetermined to 4 for authorizedWhenInUse. The two counts before the line are
        // permission requests, then location requests.
        QTest::newRow("not determined asks permission") << Authorization::notDetermined << true << false << 1 << 0
                                                        << "Velbo location: request, status 0, services true";
        QTest::newRow("restricted") << Authorization::restricted << true << true << 0 << 0
                                    << "Velbo location: request, status 1, services true";
        QTest::newRow("denied") << Authorization::denied << true << true << 0 << 0
                                << "Velbo location: request, status 2, services true";
        QTest::newRow("always locates") << Authorization::authorizedAlways << true << false << 0 << 1
                                        << "Velbo location: request, status 3, services true";
        QTest::newRow("when in use locates") << Authorization::authorizedWhenInUse << true << false << 0 << 1
                                             << "Velbo location: request, status 4, services true";
        // Services off change nothing but the line: the status decides.
        QTest::newRow("services off") << Authorization::authorizedWhenInUse << false << false << 0 << 1
                                      << "Velbo location: request, status 4, services false";
    }

    void requestByStatus()
    {
        QFETCH(Authorization, status);
        QFETCH(bool, services);
        QFETCH(bool, unavailable);
        QFETCH(int, permissionRequests);
        QFETCH(int, locationRequests);
        QFETCH(QString, line);
        Rig rig(status);
        rig.source->setServicesEnabled(services);
        // Attached before request() so that the signal is counted: exactly one change for a
        // refusal, none otherwise.
        QSignalSpy unavailableSpy(rig.provider.get(), &LocationProvider::unavailableChanged);

        rig.provider->request();
        QCOMPARE(rig.provider->unavailable(), unavailable);
        QCOMPARE(unavailableSpy.count(), unavailable ? 1 : 0);
        QCOMPARE(rig.source->permissionRequests(), permissionRequests);
        QCOMPARE(rig.source->locationRequests(), locationRequests);
        // Waiting for the user's permission does not count as requesting. The undecided row has
        // asked for permission but expects false here, because no location request is out.
        QCOMPARE(rig.provider->isRequesting(), locationRequests > 0);
        // Comparing the whole list also catches an extra line, not just a wrong one.
        QCOMPARE(rig.lines, QStringList{line});
    }

    void oneRequestAtATime()
    {
        Rig rig;
        rig.provider->request();
        // The first request is still open, so this one is logged but does not reach the source:
        // two lines, one location request.
        rig.provider->request();
        QCOMPARE(rig.source->locationRequests(), 1);
        QCOMPARE(rig.lines.size(), 2); // each request() still logs

        rig.source->reportLocations({andel});
        settle();
        QCOMPARE(rig.provider->isRequesting(), false);
        QCOMPARE(rig.provider->coordinate(), andel);
        // The report closed the first request, so this call goes through and the count rises to 2.
        rig.provider->request();
        QCOMPARE(rig.source->locationRequests(), 2);
    }

    // A report without a usable position still ends the request, so that the
    // next request() asks the platform again.
    void reportWithoutAPositionEndsTheRequest_data()
    {
        QTest::addColumn<QList<Coordinate>>("report");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("empty") << QList<Coordinate>{};
        // NaN compares false with everything, so a test of the form "latitude > 90" would let it
        // pass. It needs rejecting in its own right.
        QTest::newRow("not a number") << QList<Coordinate>{{nan, 14.4}};
        // One entry fails on latitude (91 is beyond 90), the other on longitude (181 is beyond
        // 180). As both are in one report, each limit has to be checked for this row to end
        // without a position.
        QTest::newRow("off the globe") << QList<Coordinate>{{91, 14.4}, {50, 181}};
        QTest::newRow("infinite") << QList<Coordinate>{{std::numeric_limits<double>::infinity(), 0}};
    }

    void reportWithoutAPositionEndsTheRequest()
    {
        QFETCH(QList<Coordinate>, report);
        Rig rig;
        rig.provider->request();
        rig.source->reportLocations(report);
        settle();
        QCOMPARE(rig.provider->isRequesting(), false);
        QCOMPARE(rig.provider->coordinate(), std::nullopt);
        // An unusable report must not leak into the shared position either, or the next provider
        // would start from it.
        QCOMPARE(LocationProvider::lastKnown(), std::nullopt);
        rig.provider->request();
        QCOMPARE(rig.source->locationRequests(), 2);
    }

    void lastUsablePositionOfAReportIsTaken()
    {
        Rig rig;
        // 2 km is far beyond the minimum move, so the rule that ignores small moves cannot decide
        // the outcome.
        const Coordinate later = north(andel, 2000);
        rig.provider->request();
        // Read from the end, the NaN entry is unusable and `later` is the first good one. Taking
        // the first entry would give andel, and taking the last blindly would give nothing.
        rig.source->reportLocations({andel, later, {std::numeric_limits<double>::quiet_NaN(), 0}});
        settle();
        QCOMPARE(rig.provider->coordinate(), later);
    }

    // State changes wait for the provider's own thread; the log line does not.
    void reportsAreAppliedOnTheProvidersThread()
    {
        Rig rig;
        rig.provider->request();
        std::unique_ptr<QThread> worker(QThread::create([&] { rig.source->reportLocations({andel}); }));
        worker->start();
        // wait() returns after the worker has finished, so the log line it appended can be read
        // here without a race. The limit keeps a hang from blocking the whole run.
        QVERIFY(worker->wait(10000));
        QCOMPARE(rig.lines.last(), QStringLiteral("Velbo location: got a location"));
        QCOMPARE(rig.provider->coordinate(), std::nullopt);
        // Although the report has been delivered, the request counts as open until the change is
        // applied on this thread.
        QCOMPARE(rig.provider->isRequesting(), true);
        settle();
        QCOMPARE(rig.provider->coordinate(), andel);
        QCOMPARE(rig.provider->isRequesting(), false);
    }

    void providerGoneBeforeItsReportIsApplied()
    {
        Rig rig;
        rig.provider->request();
        rig.source->reportLocations({andel});
        // The report is still queued at this point. When settle() runs the queue, nothing may be
        // applied on behalf of the dead provider, including the shared last known position.
        rig.provider.reset();
        settle();
        QCOMPARE(LocationProvider::lastKnown(), std::nullopt);
    }

    void failure_data()
    {
        QTest::addColumn<bool>("denied");
        QTest::addColumn<bool>("positionKnown");
        QTest::addColumn<bool>("unavailable");
        // The four rows cover both flags in full: the result is true for "denied" together with
        // "no position", and false for the other three.
        QTest::newRow("denied, no position") << true << false << true;
        QTest::newRow("denied, position known") << true << true << false;
        QTest::newRow("other, no position") << false << false << false;
        QTest::newRow("other, position known") << false << true << false;
    }

    // Every failure ends the request; only a denial with nothing known makes
    // the location unavailable. No retry of its own.
    void failure()
    {
        QFETCH(bool, denied);
        QFETCH(bool, positionKnown);
        QFETCH(bool, unavailable);
        Rig rig;
        if (positionKnown) {
            rig.provider->request();
            rig.source->reportLocations({andel});
            settle();
        }
        rig.provider->request();
        // Taken as a baseline because the count depends on the row: 1 with nothing known, 2 when a
        // position was fetched first. An unchanged count after the failure shows that no retry
        // went out.
        const int asked = rig.source->locationRequests();
        // The failure carries a domain, a code and the denied flag. Domain and code appear in the
        // log line; the flag affects the state alone.
        rig.source->reportFailure({QStringLiteral("QGeoPositionInfoSource"), denied ? 0 : 4, denied});
        settle();
        QCOMPARE(rig.lines.last(),
                 QStringLiteral("Velbo location: failed: QGeoPositionInfoSource %1").arg(denied ? 0 : 4));
        QCOMPARE(rig.provider->isRequesting(), false);
        QCOMPARE(rig.provider->unavailable(), unavailable);
        QCOMPARE(rig.provider->coordinate(), positionKnown ? std::optional(andel) : std::nullopt);
        QCOMPARE(rig.source->locationRequests(), asked);
        rig.provider->request();
        QCOMPARE(rig.source->locationRequests(), asked + 1);
    }

    void smallMovesAreIgnored_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("100 m") << 100.0 << false;
        QTest::newRow("149.9 m") << 149.9 << false;
        // The threshold itself counts as a move: a distance below minimumMove keeps the old
        // position, one equal to it or above replaces it.
        QTest::newRow("150 m") << 150.0 << true;
        QTest::newRow("5 km") << 5000.0 << true;
    }

    // Any accepted report clears `unavailable`, even one too close to move
    // the position.
    void smallMovesAreIgnored()
    {
        QFETCH(double, metres);
        QFETCH(bool, replaced);
        Rig rig;
        rig.provider->request();
        rig.source->reportLocations({andel});
        settle();

        // Denied meanwhile: request() marks the location unavailable.
        rig.source->setAuthorizationStatus(Authorization::denied);
        // A position is known here, and request() still reports unavailable when the status is
        // denied. That differs from a denied failure, which failure() expects to leave a known
        // position available.
        rig.provider->request();
        QCOMPARE(rig.provider->unavailable(), true);

        // Projecting a point and measuring back to it round differently, so a point asked for at
        // 150 m can measure slightly less. The loop below raises the latitude by one representable
        // double at a time until the measured distance reaches the minimum; rows that expect no
        // replacement skip it.
        Coordinate moved = north(andel, metres);
        // Pin the boundary row to what the library measures as 150 m.
        while (replaced
               && QGeoCoordinate(andel.latitude, andel.longitude)
                       .distanceTo(QGeoCoordinate(moved.latitude, moved.longitude))
                   < LocationProvider::minimumMove)
            moved.latitude = std::nextafter(moved.latitude, 90.0);
        // Created after the first position arrived, so it counts changes caused by the second
        // report alone.
        QSignalSpy coordinateSpy(rig.provider.get(), &LocationProvider::coordinateChanged);
        rig.source->reportLocations({moved});
        settle();
        QCOMPARE(rig.provider->unavailable(), false);
        QCOMPARE(rig.provider->coordinate(), replaced ? moved : andel);
        // The shared position follows the provider's own: an ignored small move leaves both at
        // andel.
        QCOMPARE(LocationProvider::lastKnown(), replaced ? moved : andel);
        QCOMPARE(coordinateSpy.count(), replaced ? 1 : 0);
    }

    void laterProvidersStartWithTheLastKnownPosition()
    {
        Rig before;
        QCOMPARE(before.provider->coordinate(), std::nullopt);
        before.provider->request();
        before.source->reportLocations({andel});
        settle();
        // Destroying the first provider shows that the position outlives the object that received
        // it.
        before.provider.reset();

        // Undecided permission and no request() call: the coordinate can come from nowhere but the
        // shared last known position, and having one does not alter needsPermission().
        Rig after(Authorization::notDetermined);
        QCOMPARE(after.provider->coordinate(), andel);
        QCOMPARE(after.provider->needsPermission(), true);
    }

    // A cached position is taken at once; the one-shot request still goes out.
    void cachedPositionIsTakenAtOnce_data()
    {
        QTest::addColumn<std::optional<Coordinate>>("cached");
        QTest::addColumn<std::optional<Coordinate>>("taken");
        QTest::newRow("none") << std::optional<Coordinate>{} << std::optional<Coordinate>{};
        QTest::newRow("usable") << std::optional(andel) << std::optional(andel);
        // Latitude -95 is below -90, so a cached position passes the same kind of check as a
        // reported one.
        QTest::newRow("unusable") << std::optional(Coordinate{-95, 0}) << std::optional<Coordinate>{};
    }

    void cachedPositionIsTakenAtOnce()
    {
        QFETCH(std::optional<Coordinate>, cached);
        QFETCH(std::optional<Coordinate>, taken);
        Rig rig;
        rig.source->setCachedLocation(cached);
        rig.provider->request();
        // No settle() beforehand: a usable cached position is in place by the time request()
        // returns.
        QCOMPARE(rig.provider->coordinate(), taken);
        QCOMPARE(rig.source->locationRequests(), 1);
        // Taking the cached position does not finish the request; it stays open until the source
        // answers.
        QCOMPARE(rig.provider->isRequesting(), true);
    }

    void cachedPositionDoesNotReplaceAKnownOne()
    {
        Rig rig;
        rig.provider->request();
        rig.source->reportLocations({andel});
        settle();
        // 5 km would pass the minimum move, so if andel survives it is because the cache is used
        // just when nothing is known, not because the move was too small.
        rig.source->setCachedLocation(north(andel, 5000));
        rig.provider->request();
        QCOMPARE(rig.provider->coordinate(), andel);
    }

    void permissionChange_data()
    {
        QTest::addColumn<Authorization>("status");
        QTest::addColumn<bool>("needsPermission");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<int>("locationRequests");
        // Still undecided after the change: the provider keeps waiting, neither locating nor
        // reporting unavailable.
        QTest::newRow("still undecided") << Authorization::notDetermined << true << false << 0;
        QTest::newRow("restricted") << Authorization::restricted << false << true << 0;
        QTest::newRow("denied") << Authorization::denied << false << true << 0;
        QTest::newRow("always") << Authorization::authorizedAlways << false << false << 1;
        QTest::newRow("when in use") << Authorization::authorizedWhenInUse << false << false << 1;
    }

    void permissionChange()
    {
        QFETCH(Authorization, status);
        QFETCH(bool, needsPermission);
        QFETCH(bool, unavailable);
        QFETCH(int, locationRequests);
        Rig rig(Authorization::notDetermined);
        // With the status undecided, this asks for permission and sends no location request. The
        // rows then differ in the answer that comes back.
        rig.provider->request();
        QCOMPARE(rig.source->permissionRequests(), 1);

        rig.source->reportAuthorization(status);
        QCOMPARE(rig.lines.last(), QStringLiteral("Velbo location: authorization changed to %1").arg(int(status)));
        // Applied later, on the provider's thread.
        QCOMPARE(rig.provider->needsPermission(), true);
        settle();
        QCOMPARE(rig.provider->needsPermission(), needsPermission);
        QCOMPARE(rig.provider->unavailable(), unavailable);
        // A grant sends the location request by itself, without a second request() call: the
        // "always" row goes from 0 to 1 during settle().
        QCOMPARE(rig.source->locationRequests(), locationRequests);
    }

    // "nolocation": never locate, never log a request; the permission flag
    // still follows the platform and an earlier position is kept.
    void neverLocates_data()
    {
        QTest::addColumn<bool>("earlierPosition");
        QTest::newRow("nothing known") << false;
        QTest::newRow("earlier provider had one") << true;
    }

    void neverLocates()
    {
        QFETCH(bool, earlierPosition);
        if (earlierPosition) {
            // The block destroys this provider before the next one is built, so its position
            // survives solely as the shared last known one.
            Rig earlier;
            earlier.provider->request();
            earlier.source->reportLocations({andel});
            settle();
        }
        Rig rig(Authorization::notDetermined, {.neverLocates = true, .logs = true});
        // A tempting cached position, far enough from andel to be noticed if it were taken. The
        // expected coordinate below is andel or nothing, never this one.
        rig.source->setCachedLocation(north(andel, 5000));
        rig.provider->request();
        QCOMPARE(rig.source->permissionRequests(), 0);
        // Logging is switched on in this rig, so the empty list shows that request() itself stays
        // silent.
        QVERIFY(rig.lines.isEmpty());

        rig.source->reportAuthorization(Authorization::authorizedWhenInUse);
        settle();
        QCOMPARE(rig.provider->needsPermission(), false);
        QCOMPARE(rig.source->locationRequests(), 0);
        QCOMPARE(rig.provider->coordinate(), earlierPosition ? std::optional(andel) : std::nullopt);
        // Repeated now that permission is granted, so that the switch, and not the missing
        // permission, is what holds the request back.
        rig.provider->request();
        QCOMPARE(rig.source->locationRequests(), 0);
    }

    void logLinesOnlyWhenSwitchedOn_data()
    {
        QTest::addColumn<bool>("logs");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("off") << false << QStringList{};
        // The full sequence for the calls in the test. The location request that follows the grant
        // adds no line of its own: "got a location" comes directly after "authorization changed to
        // 4".
        QTest::newRow("on") << true
                            << QStringList{
                                   "Velbo location: request, status 0, services true",
                                   "Velbo location: authorization changed to 4",
                                   "Velbo location: got a location",
                                   "Velbo location: request, status 4, services true",
                                   "Velbo location: failed: QGeoPositionInfoSource 4",
                                   "Velbo location: authorization changed to 2",
                               };
    }

    void logLinesOnlyWhenSwitchedOn()
    {
        QFETCH(bool, logs);
        QFETCH(QStringList, lines);
        Rig rig(Authorization::notDetermined, {.neverLocates = false, .logs = logs});
        rig.provider->request();
        rig.source->reportAuthorization(Authorization::authorizedWhenInUse);
        settle();
        rig.source->reportLocations({andel});
        settle();
        // The report above ended the first request, so this opens a new one for the failure to
        // end.
        rig.provider->request();
        rig.source->reportFailure({QStringLiteral("QGeoPositionInfoSource"), 4, false});
        rig.source->reportAuthorization(Authorization::denied);
        settle();
        QCOMPARE(rig.lines, lines);
    }

    // Run by CTest once with a clean environment and once with
    // VELBO_NEARBY_TEST=nolocation and an empty VELBO_LOG_REQUESTS.
    void processSwitchesAreReadOnce()
    {
        const QByteArray nearby = qgetenv("VELBO_NEARBY_TEST");
        // The two variables are read differently: logging goes by whether the variable exists, so
        // an empty value switches it on, while locating stops for the exact text "nolocation".
        const bool logSet = qEnvironmentVariableIsSet("VELBO_LOG_REQUESTS");
        const LocationProvider::Switches expected{.neverLocates = nearby == "nolocation", .logs = logSet};
        QCOMPARE(LocationProvider::processSwitches(), expected);

        // A change afterwards does not reach the process's switches.
        qputenv("VELBO_NEARBY_TEST", expected.neverLocates ? "" : "nolocation");
        if (logSet)
            qunsetenv("VELBO_LOG_REQUESTS");
        else
            qputenv("VELBO_LOG_REQUESTS", "");
        QCOMPARE(LocationProvider::processSwitches(), expected);

        // A provider given no switches follows the process's.
        auto fake = std::make_unique<FakePositionSource>();
        FakePositionSource *source = fake.get();
        QStringList lines;
        // std::nullopt in place of switches is what makes this provider use the process's own.
        LocationProvider provider(LocationProvider::Setup{
            std::move(fake), std::nullopt, [&](const QString &line) { lines.append(line); }, {}});
        provider.request();
        QCOMPARE(source->locationRequests(), expected.neverLocates ? 0 : 1);
        source->reportAuthorization(Authorization::authorizedWhenInUse);
        // With logs on, the request and the authorization change give two lines; under
        // "nolocation" the request is silent, which leaves one. No settle() is needed because
        // lines are written at once.
        QCOMPARE(lines.size(), expected.logs ? (expected.neverLocates ? 1 : 2) : 0);

        // The environment is put back for whatever runs later in this process. qgetenv() returns a
        // null array for an unset variable and an empty one for a variable set to nothing, hence
        // isNull() and not isEmpty().
        if (nearby.isNull())
            qunsetenv("VELBO_NEARBY_TEST");
        else
            qputenv("VELBO_NEARBY_TEST", nearby);
        if (logSet)
            qputenv("VELBO_LOG_REQUESTS", "");
        else
            qunsetenv("VELBO_LOG_REQUESTS");
    }

    // The QtPositioning backend.

    void desktopWithoutALocationService()
    {
        QtPositionSource source(nullptr);
        // Having no service counts as restricted, not undecided, so a provider on top neither asks
        // for permission nor waits for it.
        QCOMPARE(source.authorizationStatus(), Authorization::restricted);
        QCOMPARE(source.servicesEnabled(), false);
        QCOMPARE(source.cachedLocation(), std::nullopt);
        // Asked anyway, it still answers.
        QSignalSpy failedSpy(&source, &PositionSource::failed);
        source.requestLocation();
        // The failure must not arrive from inside requestLocation(); it comes with the next round
        // of events, so a caller can finish its own work first.
        QVERIFY(failedSpy.isEmpty());
        settle();
        QCOMPARE(failedSpy.count(), 1);
        QCOMPARE(failedSpy.at(0).at(0).value<Failure>().denied, false);
    }

    void providerOnADesktopWithoutALocationService()
    {
        QStringList lines;
        LocationProvider provider(
            LocationProvider::Setup{std::make_unique<QtPositionSource>(nullptr),
                                    LocationProvider::Switches{.neverLocates = false, .logs = true},
                                    [&](const QString &line) { lines.append(line); },
                                    {}});
        QCOMPARE(provider.needsPermission(), false);
        provider.request();
        // No settle() is needed: request() decides this from the restricted status, before any
        // failure could come back from the source.
        QCOMPARE(provider.unavailable(), true);
        QCOMPARE(lines, QStringList{"Velbo location: request, status 1, services false"});
    }

    void simulatedSourceDeliversAPosition()
    {
        // Declared before the source that reads it, so it is destroyed after it. The NMEA source
        // does not take ownership of its device.
        QBuffer nmea;
        nmea.setData(nmeaSentences());
        QVERIFY(nmea.open(QIODevice::ReadOnly));
        // Simulation mode replays sentences at the pace of their time stamps, which is why
        // nmeaSentences() spaces them a second apart.
        auto simulated = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        simulated->setDevice(&nmea);
        QtPositionSource source(std::move(simulated));
        QCOMPARE(source.authorizationStatus(), Authorization::authorizedWhenInUse);
        QCOMPARE(source.servicesEnabled(), true);

        QSignalSpy updates(&source, &PositionSource::locationsUpdated);
        source.requestLocation();
        // wait() notices just the signals emitted after it starts, so an update that has already
        // arrived has to be looked for first.
        QVERIFY(updates.count() > 0 || updates.wait(5000));
        const auto locations = updates.at(0).at(0).value<QList<Coordinate>>();
        QCOMPARE(locations.size(), 1);
        // 1e-4 degrees is about 11 m of latitude: room for rounding in the sentence, but too
        // little for a wrong conversion of minutes to degrees.
        QVERIFY(std::abs(locations.at(0).latitude - andel.latitude) < 1e-4);
        QVERIFY(std::abs(locations.at(0).longitude - andel.longitude) < 1e-4);
        QVERIFY(source.cachedLocation().has_value());
    }

    // A service that never answers still ends the request, as a time-out.
    void silentSourceTimesOut()
    {
        QBuffer silent;
        QVERIFY(silent.open(QIODevice::ReadOnly));
        auto simulated = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        simulated->setDevice(&silent);
        // A 50 ms limit makes the time-out come quickly; the five seconds below are just the upper
        // bound for the test.
        QtPositionSource source(std::move(simulated), std::chrono::milliseconds(50));
        QSignalSpy failures(&source, &PositionSource::failed);
        source.requestLocation();
        QVERIFY(failures.count() > 0 || failures.wait(5000));
        // The time-out is an ordinary failure with denied false, so a provider would end its
        // request without calling the location unavailable.
        QCOMPARE(failures.at(0).at(0).value<Failure>(),
                 (Failure{QtPositionSource::errorDomain(), int(QGeoPositionInfoSource::UpdateTimeoutError), false}));
    }

    // An unusable update still answers the request, with an empty report.
    void unusableUpdateIsAnEmptyReport()
    {
        auto simulated = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        // Kept so that the test can emit the inner source's signals itself after ownership has
        // moved.
        QNmeaPositionInfoSource *inner = simulated.get();
        QtPositionSource source(std::move(simulated));
        QSignalSpy updates(&source, &PositionSource::locationsUpdated);
        Q_EMIT inner->positionUpdated(QGeoPositionInfo());
        // Checked without waiting: the wrapper passes the update on during the emit. A
        // default-built QGeoPositionInfo is invalid, hence the empty list.
        QCOMPARE(updates.count(), 1);
        QVERIFY(updates.at(0).at(0).value<QList<Coordinate>>().isEmpty());
    }

    void errorsMapToFailures_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("denied");
        // AccessError is the one error in this table that means a refusal; the others leave the
        // permission as it was.
        QTest::newRow("access refused") << int(QGeoPositionInfoSource::AccessError) << true;
        QTest::newRow("closed") << int(QGeoPositionInfoSource::ClosedError) << false;
        QTest::newRow("timed out") << int(QGeoPositionInfoSource::UpdateTimeoutError) << false;
        QTest::newRow("unknown") << int(QGeoPositionInfoSource::UnknownSourceError) << false;
    }

    // A refused access is a denied failure and, once, a change of permission.
    void errorsMapToFailures()
    {
        QFETCH(int, error);
        QFETCH(bool, denied);
        auto simulated = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        QNmeaPositionInfoSource *inner = simulated.get();
        QtPositionSource source(std::move(simulated));
        QSignalSpy failures(&source, &PositionSource::failed);
        QSignalSpy permissions(&source, &PositionSource::authorizationChanged);

        const auto qtError = static_cast<QGeoPositionInfoSource::Error>(error);
        Q_EMIT inner->errorOccurred(qtError);
        // Sent twice on purpose: each error gives a failure, but the status can turn to denied
        // just once, so a refusal expects two failures and a single authorizationChanged.
        Q_EMIT inner->errorOccurred(qtError);
        QCOMPARE(failures.count(), 2);
        QCOMPARE(failures.at(0).at(0).value<Failure>(), (Failure{QtPositionSource::errorDomain(), error, denied}));
        QCOMPARE(permissions.count(), denied ? 1 : 0);
        QCOMPARE(source.authorizationStatus(), denied ? Authorization::denied : Authorization::authorizedWhenInUse);
    }

    void refusedAccessMakesTheProviderUnavailable()
    {
        // A device with nothing to read: no position comes before the refusal.
        QBuffer silent;
        QVERIFY(silent.open(QIODevice::ReadOnly));
        auto simulated = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        simulated->setDevice(&silent);
        QNmeaPositionInfoSource *inner = simulated.get();
        // The switches are given outright, so a run with VELBO_NEARBY_TEST=nolocation does not
        // stop this provider from locating.
        LocationProvider provider(LocationProvider::Setup{std::make_unique<QtPositionSource>(std::move(simulated)),
                                                          LocationProvider::Switches{},
                                                          [](const QString &) {},
                                                          {}});
        provider.request();
        // Makes sure a request is open, otherwise the later check that it ended would prove
        // nothing.
        QVERIFY(provider.isRequesting());
        Q_EMIT inner->errorOccurred(QGeoPositionInfoSource::AccessError);
        // The refusal reaches the provider both as a failure and as a change of permission; the
        // checks below read the state after both have been applied.
        settle();
        QCOMPARE(provider.isRequesting(), false);
        QCOMPARE(provider.unavailable(), true);
        QCOMPARE(provider.needsPermission(), false);
    }

private:
    // RMC sentences a second apart at Anděl (50°04.272' N, 14°24.216' E).
    static QByteArray nmeaSentences()
    {
        QByteArray out;
        for (int second = 0; second < 4; ++second) {
            // NMEA packs degrees and minutes together: 5004.272 is 50 + 4.272 / 60 = 50.0712 and
            // 01424.216 is 14 + 24.216 / 60 = 14.4036, the values of andel. The seconds are padded
            // to two digits, so the times run from 081500.00 to 081503.00.
            const QByteArray body = QByteArrayLiteral("GPRMC,0815") + QByteArray::number(second).rightJustified(2, '0')
                + QByteArrayLiteral(".00,A,5004.272,N,01424.216,E,0.0,0.0,010325,,,A");
            // The checksum is the XOR of the characters between '$' and '*', both left out, which
            // is why `body` is built without them.
            quint8 sum = 0;
            for (const char c : body)
                sum ^= static_cast<quint8>(c);
            // The checksum field is two hex digits, so a value below 16 needs its leading zero: 5
            // is written as 05.
            out += '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
        }
        return out;
    }
};

// Supplies the QCoreApplication that settle() and QSignalSpy::wait() need for delivering events,
// without a display.
QTEST_GUILESS_MAIN(TestLocationProvider)
#include "tst_locationprovider.moc"
