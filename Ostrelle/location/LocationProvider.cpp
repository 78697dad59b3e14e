/*
 * Finds the device's position through a PositionSource and reports changes of coordinate,
 * availability and missing permission as signals. request() looks at the authorization and then
 * gives up, asks for permission or calls locate(). The source's answers arrive in three slots that
 * log at once on the reporting thread and queue the state change to this object's thread. Accepted
 * positions pass through take(), which also keeps the latest for the whole process, so that a new
 * provider starts with it.
 */
#include "LocationProvider.h"

#include <QGeoCoordinate>
#include <QMetaObject>

#include <mutex>

#include <syslog.h>

namespace {

// Written and read on the main thread only.
std::optional<LocationProvider::Coordinate> s_lastKnown;

// The status notDetermined fails both this test and isAuthorized: the user has yet to answer.
bool isRestrictedOrDenied(LocationProvider::Authorization status)
{
    return status == LocationProvider::Authorization::restricted || status == LocationProvider::Authorization::denied;
}

bool isAuthorized(LocationProvider::Authorization status)
{
    return status == LocationProvider::Authorization::authorizedAlways
        || status == LocationProvider::Authorization::authorizedWhenInUse;
}

// Along the Earth's surface, as the positioning library measures it.
double metresBetween(const LocationProvider::Coordinate &a, const LocationProvider::Coordinate &b)
{
    return QGeoCoordinate(a.latitude, a.longitude).distanceTo(QGeoCoordinate(b.latitude, b.longitude));
}

} // namespace

// An empty Setup means the native source, the switches from the environment and the system log.
LocationProvider::LocationProvider(QObject *parent)
    : LocationProvider(Setup{}, parent)
{
}

LocationProvider::LocationProvider(Setup setup, QObject *parent)
    : QObject(parent)
    , m_source(setup.source ? std::move(setup.source) : PositionSource::createNative(setup.desktopEntryId))
    , m_switches(setup.switches ? *setup.switches : processSwitches())
    , m_log(setup.log ? std::move(setup.log) : LogSink(&LocationProvider::systemLog))
{
    // Reports may come on the source's thread: log there at once, then hand
    // the state change to this object's thread.
    connect(m_source.get(), &PositionSource::authorizationChanged, this, &LocationProvider::authorizationChanged,
            Qt::DirectConnection);
    connect(m_source.get(), &PositionSource::locationsUpdated, this, &LocationProvider::locationsUpdated,
            Qt::DirectConnection);
    connect(m_source.get(), &PositionSource::failed, this, &LocationProvider::failed, Qt::DirectConnection);

    // Set directly, not through the setters: nobody can be connected to the signals yet.
    m_needsPermission = m_source->authorizationStatus() == Authorization::notDetermined;
    m_coordinate = s_lastKnown;
}

LocationProvider::~LocationProvider()
{
    // Cut the source off before it is destroyed with the members, so that no
    // report reaches a half-destroyed provider.
    disconnect(m_source.get(), nullptr, this, nullptr);
}

void LocationProvider::request()
{
    // Returns before the source is touched, so not even a permission prompt can appear.
    if (m_switches.neverLocates)
        return;

    const Authorization status = m_source->authorizationStatus();
    log(QStringLiteral("request, status %1, services %2")
            .arg(static_cast<int>(status))
            .arg(m_source->servicesEnabled() ? QStringLiteral("true") : QStringLiteral("false")));

    // After a permission request nothing more happens here; a grant arrives in
    // authorizationChanged, which then calls locate() itself.
    if (isRestrictedOrDenied(status))
        setUnavailable(true);
    else if (status == Authorization::notDetermined)
        m_source->requestWhenInUseAuthorization();
    else
        locate();
}

void LocationProvider::locate()
{
    // The cached position only bridges the wait for a first fix. A provider that already has a
    // coordinate, perhaps from s_lastKnown, skips it, and the real request follows either way.
    if (!m_coordinate) {
        if (const std::optional<Coordinate> cached = m_source->cachedLocation(); cached && cached->isValid())
            take(*cached);
    }
    if (!m_isRequesting) {
        // Set before asking, so that an answer given from inside the call
        // still finds the request outstanding and clears it.
        m_isRequesting = true;
        m_source->requestLocation();
    }
}

void LocationProvider::take(const Coordinate &coordinate)
{
    // Comes before the distance check, since a position too close to publish still proves that
    // locating works.
    setUnavailable(false);
    // Measured from the last accepted position, not from the last report, so a slow drift adds up
    // until it reaches minimumMove.
    if (m_coordinate && metresBetween(*m_coordinate, coordinate) < minimumMove)
        return;
    // Stored before the signal goes out, so a slot that calls lastKnown() already reads the new
    // value.
    s_lastKnown = coordinate;
    setCoordinate(coordinate);
}

void LocationProvider::authorizationChanged(Authorization status)
{
    log(QStringLiteral("authorization changed to %1").arg(static_cast<int>(status)));
    // The status is copied into the call, which runs later on this object's thread and is dropped
    // if the object is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            setNeedsPermission(status == Authorization::notDetermined);
            // A refusal keeps the coordinate already known. A grant does not clear the unavailable
            // state by itself; that waits for a position to reach take().
            if (isRestrictedOrDenied(status))
                setUnavailable(true);
            else if (isAuthorized(status) && !m_switches.neverLocates)
                locate();
        },
        Qt::QueuedConnection);
}

void LocationProvider::locationsUpdated(const QList<Coordinate> &locations)
{
    log(QStringLiteral("got a location"));
    std::optional<Coordinate> newest;
    // Searched from the back, where the newest report is expected: for A, B and an invalid last
    // entry, B is taken.
    for (auto it = locations.crbegin(); it != locations.crend(); ++it) {
        if (it->isValid()) {
            newest = *it;
            break;
        }
    }
    // Every report ends the request, also one without a usable position;
    // otherwise no later request() could ask again.
    QMetaObject::invokeMethod(
        this,
        [this, newest] {
            // Cleared before take(), whose signals may lead a slot to call request() again; that
            // call can then start a new request.
            m_isRequesting = false;
            if (newest)
                take(*newest);
        },
        Qt::QueuedConnection);
}

void LocationProvider::failed(const PositionSource::Failure &failure)
{
    log(QStringLiteral("failed: %1 %2").arg(failure.domain).arg(failure.code));
    // Only this flag is needed later, so the queued call holds no reference to the failure.
    const bool denied = failure.denied;
    QMetaObject::invokeMethod(
        this,
        [this, denied] {
            m_isRequesting = false;
            // With a coordinate in hand a denied failure changes nothing visible. Other failures
            // only end the request, and the next request() tries again.
            if (denied && !m_coordinate)
                setUnavailable(true);
        },
        Qt::QueuedConnection);
}

// Also runs on the source's thread, so a sink given in Setup must cope with calls from there.
void LocationProvider::log(const QString &step) const
{
    if (m_switches.logs)
        m_log(QStringLiteral("Velbo location: ") + step);
}

void LocationProvider::setCoordinate(const Coordinate &coordinate)
{
    // An empty m_coordinate equals no position, so the first one is always announced.
    if (m_coordinate == coordinate)
        return;
    m_coordinate = coordinate;
    Q_EMIT coordinateChanged(m_coordinate);
}

void LocationProvider::setUnavailable(bool unavailable)
{
    if (m_unavailable == unavailable)
        return;
    // Changed before the signal, so slots that read the state back see the new value.
    m_unavailable = unavailable;
    Q_EMIT unavailableChanged(unavailable);
}

void LocationProvider::setNeedsPermission(bool needsPermission)
{
    if (m_needsPermission == needsPermission)
        return;
    m_needsPermission = needsPermission;
    Q_EMIT needsPermissionChanged(needsPermission);
}

LocationProvider::Switches LocationProvider::processSwitches()
{
    // One-time initialisation: later changes of the environment do not reach it.
    static const Switches once{
        .neverLocates = qgetenv("VELBO_NEARBY_TEST") == "nolocation",
        .logs = qEnvironmentVariableIsSet("VELBO_LOG_REQUESTS"),
    };
    return once;
}

std::optional<LocationProvider::Coordinate> LocationProvider::lastKnown()
{
    return s_lastKnown;
}

// Affects only providers created afterwards; existing ones keep their own m_coordinate.
void LocationProvider::forgetLastKnown()
{
    s_lastKnown.reset();
}

void LocationProvider::systemLog(const QString &line)
{
    static std::once_flag opened;
    // Lines may come from several threads, and call_once lets just one of them open the log while
    // the others wait.
    std::call_once(opened, [] { openlog(nullptr, LOG_PID, LOG_USER); });
    // The line is data, never the format.
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}
