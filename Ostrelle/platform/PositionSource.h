#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cmath>
#include <memory>
#include <optional>

// Where the user's position comes from: the few operations the location
// provider needs of the desktop's location service. Requests return at once;
// answers arrive as signals, possibly on a thread of the source's choosing, so
// a receiver must not assume it runs on its own thread.
class PositionSource : public QObject
{
    Q_OBJECT

public:
    // Degrees, WGS 84.
    struct Coordinate
    {
        double latitude = 0;
        double longitude = 0;

        // Finite and on the globe; anything else is no position at all.
        bool isValid() const
        {
            return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
                && std::abs(longitude) <= 180;
        }

        bool operator==(const Coordinate &) const = default;
    };

    // Whether the user lets this application locate them. The numbers are
    // the ones written into the location log lines.
    enum class Authorization {
        notDetermined = 0,
        restricted = 1, // no location service on this desktop
        denied = 2,
        authorizedAlways = 3,
        authorizedWhenInUse = 4,
    };

    struct Failure
    {
        QString domain;
        int code = 0;
        // The user or the desktop refused to give a position.
        bool denied = false;

        bool operator==(const Failure &) const = default;
    };

    using QObject::QObject;
    ~PositionSource() override = default;

    virtual Authorization authorizationStatus() const = 0;
    // Whether a location service is there to ask at all.
    virtual bool servicesEnabled() const = 0;
    // Asks the user; the answer comes as authorizationChanged.
    virtual void requestWhenInUseAuthorization() = 0;
    // One coarse position (about a kilometre), reported once through
    // locationsUpdated or failed.
    virtual void requestLocation() = 0;
    // The last position the service knows, without asking for a new one.
    virtual std::optional<Coordinate> cachedLocation() const = 0;

    // This desktop's location service. `desktopId` names the application's
    // desktop entry for the service's permission agent; empty leaves the
    // choice to the backend.
    static std::unique_ptr<PositionSource> createNative(const QString &desktopId = {});

Q_SIGNALS:
    void authorizationChanged(PositionSource::Authorization status);
    // Oldest first; may be empty or hold invalid coordinates.
    void locationsUpdated(const QList<PositionSource::Coordinate> &locations);
    void failed(const PositionSource::Failure &failure);
};
