/*
 * Builds a StopPickerModel whose clock, position source, search service and announcer are all in
 * the test's hands. The fake service sends nothing: it queues each request with its completion
 * callback, and the test delivers an answer by calling that callback, as late or as often as it
 * likes. PickerFixture wires the parts together and records picks, toggles, closes and
 * announcements through lambdas that capture the fixture, so it must stay where it was built while
 * its model lives. pickerServices() hands out a similar set for code that builds its own model.
 */
#pragma once

// A stop picker model on a simulated clock, a fake location source, a fake
// service that answers when told, and a recording announcer.
#include "FakeClock.h"
#include "FakePositionSource.h"
#include "L.h"
#include "StopPickerModel.h"

#include <QList>
#include <QStringList>

#include <memory>

struct FakePickerService
{
    struct Search
    {
        QString query;
        qint64 limit = 0;
        std::optional<std::pair<double, double>> near;
        StopPickerService::Done done;
    };
    struct Nearby
    {
        double latitude = 0;
        double longitude = 0;
        StopPickerService::Done done;
    };

    QList<Search> searches;
    QList<Nearby> nearby;

    // Both callbacks capture this, so the fake must outlive every model that holds the returned
    // service.
    StopPickerService service()
    {
        StopPickerService s;
        s.searchStops = [this](const QString &query, qint64 limit, std::optional<std::pair<double, double>> near,
                               StopPickerService::Done done) {
            searches.append({query, limit, near, std::move(done)});
            return VelboAPI::Request();
        };
        s.nearbyPlatforms = [this](double latitude, double longitude, StopPickerService::Done done) {
            nearby.append({latitude, longitude, std::move(done)});
            return VelboAPI::Request();
        };
        return s;
    }

    static VelboAPI::Outcome<QList<StopSearchResult>> failure()
    {
        return VelboAPI::Outcome<QList<StopSearchResult>>(VelboAPI::Error{});
    }
};

inline StopSearchResult platform(const QString &id, const QString &name,
                                 const QStringList &lines = {QStringLiteral("9")}, std::optional<QString> code = {},
                                 std::optional<QString> nextStop = {})
{
    StopSearchResult r;
    r.id = id;
    r.displayName = name;
    r.platformCode = std::move(code);
    // An empty list leaves r.lines unassigned, which is how the tests make a platform that the
    // picker leaves out.
    if (!lines.isEmpty()) {
        QList<StopSearchResult::Line> entries;
        for (const QString &line : lines)
            entries.append({line, std::nullopt, std::nullopt});
        r.lines = entries;
    }
    if (nextStop)
        r.nextStops = QList<StopSearchResult::NextStop>{{*nextStop}};
    return r;
}

struct PickerFixtureOptions
{
    PositionSource::Authorization authorization = PositionSource::Authorization::authorizedWhenInUse;
    bool neverLocates = false;
    bool withToggle = true;
    bool withClose = true;

    static PickerFixtureOptions deniedLocation()
    {
        PickerFixtureOptions o;
        o.authorization = PositionSource::Authorization::denied;
        return o;
    }
    static PickerFixtureOptions neverLocating()
    {
        PickerFixtureOptions o;
        o.neverLocates = true;
        return o;
    }
    static PickerFixtureOptions toggling(bool toggles)
    {
        PickerFixtureOptions o;
        o.withToggle = toggles;
        return o;
    }
    static PickerFixtureOptions withoutClose()
    {
        PickerFixtureOptions o;
        o.withClose = false;
        return o;
    }
};

// Services for a picker a window builds itself: the fake search service, a
// position source that never answers, no announcements.
inline StopPickerModel::Services pickerServices(FakeClock &clock, FakePickerService &service)
{
    // The caller keeps ownership of clock and service, and both must outlive the returned
    // services. announce is left unset.
    LocationProvider::Setup setup;
    setup.source = std::make_unique<FakePositionSource>();
    setup.log = [](const QString &) {};
    StopPickerModel::Services services;
    services.clock = &clock;
    services.location = std::make_unique<LocationProvider>(std::move(setup));
    services.service = service.service();
    return services;
}

struct PickerFixture
{
    FakeClock clock;
    FakePickerService service;
    // Points into the source that the model's location provider owns, so it must not be used once
    // the model is gone.
    FakePositionSource *source = nullptr;
    QStringList announced;
    QList<StopSearchResult> picks;
    QList<StopSearchResult> toggles;
    int closes = 0;
    // Declared last and so destroyed first, while the clock, the service and the lists its
    // callbacks write to still exist.
    std::unique_ptr<StopPickerModel> model;

    using Options = PickerFixtureOptions;

    explicit PickerFixture(StopPickerInputs inputs = {}, Options options = Options())
    {
        // Called on the class, so it reaches state that fixtures share. searchOrigin() depends on
        // it: its second fixture expects no position although the first one reported one.
        LocationProvider::forgetLastKnown();
        auto fakeSource = std::make_unique<FakePositionSource>(options.authorization);
        // Taken before the move below, which leaves fakeSource empty.
        source = fakeSource.get();
        LocationProvider::Setup setup;
        setup.source = std::move(fakeSource);
        setup.switches = LocationProvider::Switches{options.neverLocates, false};
        setup.log = [](const QString &) {};

        // Replaces any onPick the caller put into inputs. onToggle and onClose are replaced only
        // when their option is on.
        inputs.onPick = [this](const StopSearchResult &r) { picks.append(r); };
        if (options.withToggle)
            inputs.onToggle = [this](const StopSearchResult &r) { toggles.append(r); };
        if (options.withClose)
            inputs.onClose = [this] { ++closes; };

        StopPickerModel::Services services;
        services.clock = &clock;
        services.location = std::make_unique<LocationProvider>(std::move(setup));
        services.service = service.service();
        services.announce = [this](const QString &text) { announced.append(text); };
        model = std::make_unique<StopPickerModel>(std::move(inputs), std::move(services));
    }

    // Advances by exactly the delay, so a query long enough to search is in service.searches on
    // return, still unanswered. A shorter one sends nothing.
    void typeAndWait(const QString &query)
    {
        model->setQuery(query);
        clock.advance(StopPickerModel::searchDelay);
    }

    static QStringList ids(const QList<StopSearchResult> &platforms)
    {
        QStringList out;
        for (const auto &p : platforms)
            out.append(p.id);
        return out;
    }
};
