// Polling: one-shot poll timer with back-off, activity, merged refreshes and
// the network watch.
#include "DepartureStore.h"

#include "DataLog.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

using std::chrono::milliseconds;

// One request for one platform key and generation, and who waits for it. A
// replaced flight runs to its end; its answer is then dropped as stale.
struct DepartureStore::Flight
{
    QString key;
    quint64 generation = 0;
    VelboAPI::Request request;
    std::vector<std::function<void()>> waiters;
};

bool DepartureStore::isStale() const
{
    return !m_lastSuccessMonotonic || m_clock->monotonic() - *m_lastSuccessMonotonic >= staleAfter;
}

void DepartureStore::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    if (active)
        refreshIfStale();
    else
        m_timer.reset();
}

void DepartureStore::start()
{
    refreshLater();
    refreshSiblingsLater();
    watchNetwork();
}

QString DepartureStore::platformKey() const
{
    return platformIDs().join(u'|');
}

void DepartureStore::refresh(std::function<void()> done)
{
    const QString key = platformKey();
    if (m_inFlight && m_inFlight->key == key && m_inFlight->generation == m_generation) {
        if (done)
            m_inFlight->waiters.push_back(std::move(done));
        return;
    }
    auto flight = std::make_shared<Flight>();
    flight->key = key;
    flight->generation = m_generation;
    if (done)
        flight->waiters.push_back(std::move(done));
    m_inFlight = flight;
    m_flights.push_back(flight);
    fetch(flight);
}

void DepartureStore::refreshIfStale()
{
    if (isStale())
        refreshLater();
    else
        scheduleNext();
}

void DepartureStore::scheduleNext()
{
    m_timer.reset();
    if (!m_isActive)
        return;
    // In floating point: 2^failures overflows no integer after thousands of failures.
    const double seconds = m_failures == 0 ? double(pollInterval.count())
                                           : std::min(double(longestPollInterval.count()),
                                                      double(pollInterval.count()) * std::pow(2.0, double(m_failures)));
    m_timer = m_clock->singleShot(milliseconds(qint64(seconds * 1000)), [this] { refresh(); });
}

void DepartureStore::fetch(const std::shared_ptr<Flight> &flight)
{
    const QPointer<DepartureStore> self(this);
    const std::weak_ptr<Flight> weakFlight = flight;
    flight->request =
        m_client.departures(platformIDs(), [this, self, weakFlight](VelboAPI::Outcome<DeparturesResponse> outcome) {
            if (!self)
                return;
            if (const std::shared_ptr<Flight> finished = weakFlight.lock())
                finishFetch(finished, std::move(outcome));
        });
}

void DepartureStore::finishFetch(const std::shared_ptr<Flight> &flight, VelboAPI::Outcome<DeparturesResponse> outcome)
{
    std::erase(m_flights, flight);
    // An answer for an older selection changes nothing and arms nothing.
    if (flight->generation == m_generation) {
        if (outcome)
            applySuccess(outcome.value());
        else
            applyFailure(outcome.error());
    }
    if (m_inFlight == flight)
        m_inFlight.reset();
    // Taken out first: a waiter may start the next refresh, or end the store.
    const std::vector<std::function<void()>> waiters = std::exchange(flight->waiters, {});
    for (const auto &waiter : waiters)
        waiter();
}

void DepartureStore::applySuccess(const DeparturesResponse &response)
{
    QList<Departure> kept;
    kept.reserve(response.departures.size());
    for (const Departure &departure : response.departures) {
        if (departure.trip.isCanceled.value_or(false) || !departure.time())
            continue;
        kept.append(departure);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Departure &a, const Departure &b) { return *a.time() < *b.time(); });
    // No more than were asked for: a server that sends thousands would have
    // every one of them drawn as a vehicle.
    const qsizetype asked = VelboAPI::departuresLimit(platformIDs().size());
    if (kept.size() > asked)
        kept.resize(asked);
    setDepartures(std::move(kept));

    if (m_additional.isEmpty() && !response.stops.isEmpty()) {
        // In memory only: the stored name changes with the next selection.
        const DeparturesResponse::Stop &stop = response.stops.first();
        m_stopName = stop.displayName;
        m_platformCode = stop.platformCode;
        m_platformType = stop.platformType;
        m_locality = stop.locality;
    }

    // The first departure that names a zone decides, dropped ones included.
    for (const Departure &departure : response.departures) {
        if (!departure.stop || !departure.stop->displayTimezone)
            continue;
        const QString &name = *departure.stop->displayTimezone;
        const QByteArray id = name.toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(id)) {
            if (!m_timeZone || m_timeZone->id() != id)
                m_timeZone = QTimeZone(id);
            if (zoneBelongsToPrimary())
                saveZone(name, m_stopID);
        }
        break;
    }

    if (m_failures > 0)
        qCInfo(lcStore).nospace() << "departures back after " << m_failures
                                  << (m_failures == 1 ? " failed request" : " failed requests");
    m_lastError.reset();
    m_failures = 0;
    m_lastSuccess = m_clock->now();
    m_lastSuccessMonotonic = m_clock->monotonic();
    announce();
    scheduleNext();
}

void DepartureStore::applyFailure(const VelboAPI::Error &error)
{
    // Said when the service is first lost and when the reason changes: hours
    // offline are a line or two, not one for every poll.
    const QString reason = error.reason();
    if (m_failures == 0 || reason != m_failureReason)
        qCWarning(lcStore).noquote() << "departures unavailable:" << error.logText();
    m_failureReason = reason;
    m_lastError = error.description;
    ++m_failures;
    announce();
    scheduleNext();
}

void DepartureStore::setDepartures(QList<Departure> departures)
{
    m_departures = std::move(departures);
    m_departureTimes.clear();
    m_departureTimes.reserve(size_t(m_departures.size()));
    for (const Departure &departure : std::as_const(m_departures))
        m_departureTimes.push_back(departure.time()->toMSecsSinceEpoch());
}

void DepartureStore::watchNetwork()
{
    if (m_watchingNetwork)
        return;
    m_watchingNetwork = true;
    const QPointer<DepartureStore> self(this);
    m_networkMonitor->start([this, self](bool satisfied) {
        if (self && satisfied && m_isActive && m_failures > 0)
            refresh();
    });
}
