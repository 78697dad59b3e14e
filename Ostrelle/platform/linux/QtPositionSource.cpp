/*
 * Adapts a QGeoPositionInfoSource to the PositionSource interface. A location request goes to the
 * Qt source, whose signals come back through positionUpdated and errorOccurred and leave as
 * locationsUpdated, failed or authorizationChanged. The m_denied flag links the two directions: an
 * access error sets it and authorizationStatus reads it. Without a source, requests are still
 * answered, by a queued failure, and the cached location is empty.
 */
#include "QtPositionSource.h"

#include "PlatformLog.h"

#include <QGeoPositionInfo>
#include <QMetaObject>
#include <QVariantMap>

namespace {
}

std::unique_ptr<PositionSource> PositionSource::createNative(const QString &desktopId)
{
    return QtPositionSource::createDefault(desktopId);
}

QtPositionSource::QtPositionSource(std::unique_ptr<QGeoPositionInfoSource> source,
                                   std::chrono::milliseconds requestTimeout, QObject *parent)
    : PositionSource(parent)
    , m_requestTimeout(requestTimeout)
{
    if (!source)
        return;
    // From here the QObject parent owns the source, so the unique_ptr has to let go of it or it
    // would be deleted twice.
    m_source = source.release();
    m_source->setParent(this);
    // A kilometre is enough for the stops nearby: no satellite fix needed.
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &QtPositionSource::positionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &QtPositionSource::errorOccurred);
}

std::unique_ptr<QtPositionSource> QtPositionSource::createDefault(const QString &desktopId)
{
    QVariantMap parameters;
    if (!desktopId.isEmpty())
        parameters.insert(QStringLiteral("desktopId"), desktopId);
    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(parameters, nullptr));
    if (!source)
        qCInfo(lcPosition) << "no location service on this desktop";
    return std::make_unique<QtPositionSource>(std::move(source));
}

PositionSource::Authorization QtPositionSource::authorizationStatus() const
{
    if (!m_source)
        return Authorization::restricted;
    return m_denied ? Authorization::denied : Authorization::authorizedWhenInUse;
}

bool QtPositionSource::servicesEnabled() const
{
    return m_source != nullptr;
}

// The status is read when the queued call runs, not when it is posted, so a denial that arrives in
// between is the one reported.
void QtPositionSource::requestWhenInUseAuthorization()
{
    // Nothing to ask ahead of time here; answer with what is known, later,
    // as a permission dialog would.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT authorizationChanged(authorizationStatus()); }, Qt::QueuedConnection);
}

// Returns at once in both cases. A timeout comes back from the Qt source as an error, and so
// reaches the asker as failed, like other errors.
void QtPositionSource::requestLocation()
{
    if (!m_source) {
        // Still answer, so that the asker's request does not stay outstanding.
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT failed({errorDomain(), static_cast<int>(QGeoPositionInfoSource::UnknownSourceError), false});
            },
            Qt::QueuedConnection);
        return;
    }
    m_source->requestUpdate(static_cast<int>(m_requestTimeout.count()));
}

std::optional<PositionSource::Coordinate> QtPositionSource::cachedLocation() const
{
    if (!m_source)
        return std::nullopt;
    // Reads what the source already has, without starting a request.
    const QGeoPositionInfo info = m_source->lastKnownPosition();
    if (!info.isValid() || !info.coordinate().isValid())
        return std::nullopt;
    return Coordinate{info.coordinate().latitude(), info.coordinate().longitude()};
}

QString QtPositionSource::errorDomain()
{
    return QStringLiteral("QGeoPositionInfoSource");
}

void QtPositionSource::positionUpdated(const QGeoPositionInfo &info)
{
    QList<Coordinate> locations;
    if (info.isValid() && info.coordinate().isValid())
        locations.append({info.coordinate().latitude(), info.coordinate().longitude()});
    // Even an unusable update answers the request.
    Q_EMIT locationsUpdated(locations);
}

// The failure goes out before the change of authorization. m_denied is never cleared, so a second
// AccessError emits failed again, with its denied flag set, but no second authorizationChanged.
void QtPositionSource::errorOccurred(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    const bool denied = error == QGeoPositionInfoSource::AccessError;
    Q_EMIT failed({errorDomain(), static_cast<int>(error), denied});
    if (denied && !m_denied) {
        m_denied = true;
        Q_EMIT authorizationChanged(Authorization::denied);
    }
}
