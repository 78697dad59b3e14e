#pragma once

#include "PositionSource.h"

#include <QGeoPositionInfoSource>

#include <chrono>
#include <memory>

class QGeoPositionInfo;

// The desktop's location service through QtPositioning (GeoClue 2 on a
// desktop). The desktop has no permission to ask for ahead of time: its
// agent asks at the first request. So a source that exists counts as
// authorised until it refuses access, then as denied; no source at all
// (no plugin or service) counts as restricted.
class QtPositionSource final : public PositionSource
{
    Q_OBJECT

public:
    // How long one request may take before it fails as timed out. Without a
    // limit, a desktop whose location service never answers (no GeoClue on
    // the bus) would leave the request outstanding for good.
    static constexpr std::chrono::milliseconds defaultRequestTimeout{15000};

    // Takes the source over; null stands for a desktop without one.
    explicit QtPositionSource(std::unique_ptr<QGeoPositionInfoSource> source,
                              std::chrono::milliseconds requestTimeout = defaultRequestTimeout,
                              QObject *parent = nullptr);

    // QtPositioning's default source, or none.
    static std::unique_ptr<QtPositionSource> createDefault(const QString &desktopId = {});

    Authorization authorizationStatus() const override;
    bool servicesEnabled() const override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    std::optional<Coordinate> cachedLocation() const override;

    // The failure domain of every error this source reports.
    static QString errorDomain();

private:
    void positionUpdated(const QGeoPositionInfo &info);
    void errorOccurred(QGeoPositionInfoSource::Error error);

    // A Qt child of this object; null without a location service.
    QGeoPositionInfoSource *m_source = nullptr;
    std::chrono::milliseconds m_requestTimeout;
    bool m_denied = false;
};
