#pragma once

#include "PositionSource.h"

// A location service that tests drive by hand: it counts what it is asked
// and reports only when told to.
class FakePositionSource final : public PositionSource
{
    Q_OBJECT

public:
    explicit FakePositionSource(Authorization status = Authorization::authorizedWhenInUse, QObject *parent = nullptr);

    Authorization authorizationStatus() const override { return m_status; }
    bool servicesEnabled() const override { return m_servicesEnabled; }
    void requestWhenInUseAuthorization() override { ++m_permissionRequests; }
    void requestLocation() override { ++m_locationRequests; }
    std::optional<Coordinate> cachedLocation() const override { return m_cached; }

    // Changes what the source says without reporting it (as before a provider exists).
    void setAuthorizationStatus(Authorization status) { m_status = status; }
    void setServicesEnabled(bool enabled) { m_servicesEnabled = enabled; }
    void setCachedLocation(std::optional<Coordinate> cached) { m_cached = cached; }

    // Reports as the service would.
    void reportAuthorization(Authorization status);
    void reportLocations(const QList<Coordinate> &locations);
    void reportFailure(const Failure &failure);

    int locationRequests() const { return m_locationRequests; }
    int permissionRequests() const { return m_permissionRequests; }

private:
    Authorization m_status;
    bool m_servicesEnabled = true;
    std::optional<Coordinate> m_cached;
    int m_locationRequests = 0;
    int m_permissionRequests = 0;
};
