/*
 * Lets a test play both sides of a DepartureStore. Rig::make() builds the store on the rig's
 * fakes; each request the store sends lands as a Call in one of FakeService's vectors, and the
 * test ends it with answer(), which runs the store's callback on the spot. FakeNetwork::report()
 * passes network changes on in the same direct way, and settle() runs what waits in the event
 * loop. The builders fill in defaults, so a test names just the fields it is about.
 */
#pragma once

// Shared by the suites that drive a departure store: a service client that
// records every request and answers when the test says so, a network monitor
// the test drives, a settings folder of its own, and builders for departures
// and platforms.
#include "DepartureStore.h"
#include "FakeClock.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace StoreFixture {

// One request that waits for its answer, with the callback to run; the derived types add what was
// asked.
template<typename T>
struct Call
{
    VelboAPI::Callback<T> done;
    bool answered = false;

    void answer(VelboAPI::Outcome<T> outcome)
    {
        // QVERIFY2 returns from here when it fails, so the callback does not run twice. The flag
        // is set before the callback, which may itself lead back into the test's code.
        QVERIFY2(!answered, "a request is answered once");
        answered = true;
        done(std::move(outcome));
    }
};

struct DeparturesCall : Call<DeparturesResponse>
{
    QStringList ids;
};

struct StopCall : Call<std::optional<StopSearchResult>>
{
    QString id;

    using Call::answer;
    // Saves the test from wrapping a found record. This overload would hide the inherited
    // answer(), which the using line keeps in reach for an empty result or another outcome.
    void answer(const StopSearchResult &record) { answer(std::optional<StopSearchResult>(record)); }
};

struct SearchCall : Call<QList<StopSearchResult>>
{
    QString query;
    qint64 limit = 0;
    std::optional<std::pair<double, double>> near;
};

struct NearbyCall : Call<QList<StopSearchResult>>
{
    double latitude = 0;
    double longitude = 0;
};

// Requests wait until the test answers them; the handles the store keeps are
// empty, so nothing is cancelled behind the test's back.
class FakeService
{
public:
    // Calls stay here after their answer, oldest first, so a vector's size counts the requests
    // sent since the service was made.
    std::vector<std::shared_ptr<DeparturesCall>> departures;
    std::vector<std::shared_ptr<StopCall>> stops;
    std::vector<std::shared_ptr<SearchCall>> searches;
    std::vector<std::shared_ptr<NearbyCall>> nearby;

    // The functions hold a pointer to this service, so it has to stay in place and outlive
    // whatever uses the client.
    DepartureStore::Client client()
    {
        DepartureStore::Client c;
        c.departures = [this](const QStringList &ids, VelboAPI::Callback<DeparturesResponse> done) {
            // Shared, not stored by value: a callback run by answer() may send the next request,
            // and the growing vector must not move the call that is being answered.
            auto call = std::make_shared<DeparturesCall>();
            call->ids = ids;
            call->done = std::move(done);
            departures.push_back(call);
            return VelboAPI::Request();
        };
        c.stop = [this](const QString &id, VelboAPI::Callback<std::optional<StopSearchResult>> done) {
            auto call = std::make_shared<StopCall>();
            call->id = id;
            call->done = std::move(done);
            stops.push_back(call);
            return VelboAPI::Request();
        };
        c.searchStops = [this](const QString &query, qint64 limit, std::optional<std::pair<double, double>> near,
                               VelboAPI::Callback<QList<StopSearchResult>> done) {
            auto call = std::make_shared<SearchCall>();
            call->query = query;
            call->limit = limit;
            call->near = near;
            call->done = std::move(done);
            searches.push_back(call);
            return VelboAPI::Request();
        };
        c.nearbyPlatforms = [this](double latitude, double longitude,
                                   VelboAPI::Callback<QList<StopSearchResult>> done) {
            auto call = std::make_shared<NearbyCall>();
            call->latitude = latitude;
            call->longitude = longitude;
            call->done = std::move(done);
            nearby.push_back(call);
            return VelboAPI::Request();
        };
        return c;
    }

    int departuresSent() const { return int(departures.size()); }
    // Needs at least one departures request sent; there is no last element otherwise.
    DeparturesCall &lastDepartures() { return *departures.back(); }
};

class FakeNetwork final : public NetworkMonitor
{
public:
    // Keeps the callback for report(); nothing is reported from here, so the store hears of the
    // network when the test says so.
    void start(std::function<void(bool)> changed) override
    {
        m_changed = std::move(changed);
        ++starts;
    }
    void report(bool satisfied)
    {
        // A report before start() is dropped.
        if (m_changed)
            m_changed(satisfied);
    }
    int starts = 0;

private:
    std::function<void(bool)> m_changed;
};

// A server error with status 500, for tests that let a request fail.
inline VelboAPI::Error failure(const QString &description = QStringLiteral("The server returned a bad response."))
{
    VelboAPI::Error error;
    error.kind = VelboAPI::Error::Kind::badServerResponse;
    error.description = description;
    error.httpStatus = 500;
    return error;
}

inline StopSearchResult platform(const QString &id, const QString &name = QStringLiteral("Anděl"),
                                 std::optional<QString> code = std::nullopt,
                                 std::optional<QString> station = std::nullopt)
{
    StopSearchResult p;
    p.id = id;
    p.displayName = name;
    p.platformCode = std::move(code);
    p.stationId = std::move(station);
    return p;
}

// What a test wants in a departure; an optional left unset stays unset in what departure() builds.
struct DepartureSpec
{
    QString id;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> predicted;
    QString line = QStringLiteral("9"); // a null text: no short name
    QString headsign = QStringLiteral("Sídliště Spořilov");
    std::optional<QString> theme;
    std::optional<QString> zone;
    std::optional<bool> canceled;
    std::optional<qint64> routeType = 0;
};

inline DepartureSpec spec(const QString &id, std::optional<QDateTime> scheduled,
                          std::optional<QDateTime> predicted = std::nullopt)
{
    DepartureSpec s;
    s.id = id;
    s.scheduled = std::move(scheduled);
    s.predicted = std::move(predicted);
    return s;
}

inline Departure departure(const DepartureSpec &spec)
{
    Departure d;
    d.id = spec.id;
    d.departureTimestamp.scheduled = spec.scheduled;
    d.departureTimestamp.predicted = spec.predicted;
    // Null and empty differ here: a null text leaves the short name unset, an empty one is passed
    // on as a name.
    if (!spec.line.isNull())
        d.route.shortName = spec.line;
    d.route.type = spec.routeType;
    d.trip.headsign = spec.headsign;
    d.trip.isCanceled = spec.canceled;
    // The vehicle, like the stop below, exists just when the spec has something to put in it, so a
    // plain spec gives a departure without either.
    if (spec.theme) {
        VehicleInfo vehicle;
        vehicle.theme = spec.theme;
        d.trip.vehicle = vehicle;
    }
    if (spec.zone) {
        Departure::Stop stop;
        stop.displayTimezone = spec.zone;
        d.stop = stop;
    }
    return d;
}

// A departure at `at`, scheduled only.
inline Departure departureAt(const QString &id, const QDateTime &at, const QString &line = QStringLiteral("9"))
{
    DepartureSpec spec;
    spec.id = id;
    spec.scheduled = at;
    spec.line = line;
    return departure(spec);
}

inline DeparturesResponse response(QList<Departure> departures, QList<DeparturesResponse::Stop> stops = {})
{
    DeparturesResponse r;
    r.departures = std::move(departures);
    r.stops = std::move(stops);
    return r;
}

// Runs the store's deferred steps (the refresh a selection starts, say).
inline void settle()
{
    // Handles the events that are pending now; it does not wait for later ones.
    QCoreApplication::processEvents();
}

// One store over a settings folder of its own, with a fake service, clock and network.
class Rig
{
    QTemporaryDir m_dir; // first in, last out: the store goes before its folder

public:
    Rig()
    {
        QVERIFY(m_dir.isValid());
        // The variable counts for the whole process: a second rig made while the first lives takes
        // it over for both.
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }

    Defaults defaults() const { return Defaults(QStringLiteral("velbo-store-test")); }
    QString settingsPath() const { return defaults().filePath(); }

    void writeSettings(const QByteArray &contents) const { QVERIFY(TestFiles::write(settingsPath(), contents)); }
    QByteArray settingsFile() const { return TestFiles::read(settingsPath()); }

    // Builds the store anew on the same fakes and folder, as a restart would. A second call makes
    // the new store before the old one goes; `changes` and the recorded requests carry on, while
    // `network` points to the new monitor.
    DepartureStore &make(bool demoChristmas = false)
    {
        auto network = std::make_unique<FakeNetwork>();
        // The plain pointer is taken before the monitor moves into the services, which own it from
        // then on.
        this->network = network.get();
        DepartureStore::Services services;
        services.client = service.client();
        services.clock = &clock;
        services.defaults = defaults();
        services.network = std::move(network);
        services.demoChristmas = demoChristmas;
        store = std::make_unique<DepartureStore>(std::move(services));
        // Connected after the constructor has run, so signals sent during construction are not
        // counted.
        QObject::connect(store.get(), &DepartureStore::changed, [this] { ++changes; });
        return *store;
    }

    // Clock and service stand before the store, so they are destroyed after it: the store holds
    // pointers to both.
    FakeClock clock;
    FakeService service;
    FakeNetwork *network = nullptr; // owned by the store
    std::unique_ptr<DepartureStore> store;
    int changes = 0;
};

inline const QTimeZone &prague()
{
    static const QTimeZone zone("Europe/Prague");
    return zone;
}

} // namespace StoreFixture
