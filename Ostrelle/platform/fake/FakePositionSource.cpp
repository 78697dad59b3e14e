/*
 * Passes a test's reports on as the source's signals, in the calling thread's emit.
 */
#include "FakePositionSource.h"

FakePositionSource::FakePositionSource(Authorization status, QObject *parent)
    : PositionSource(parent)
    , m_status(status)
{
}

void FakePositionSource::reportAuthorization(Authorization status)
{
    // Stored before the signal, so a slot asking authorizationStatus() gets the new value.
    m_status = status;
    Q_EMIT authorizationChanged(status);
}

void FakePositionSource::reportLocations(const QList<Coordinate> &locations)
{
    Q_EMIT locationsUpdated(locations);
}

void FakePositionSource::reportFailure(const Failure &failure)
{
    Q_EMIT failed(failure);
}
