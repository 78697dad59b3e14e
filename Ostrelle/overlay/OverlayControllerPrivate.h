#pragma once

// What the controller's source files share beyond its header.

#include "OverlayController.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <QObject>

#include <optional>

struct OverlayController::SpawnRequest
{
    QString id;
    QString family;
    QString line;
    QString headsign;
    std::optional<QString> fleet;
    QString title;
    QString detail;
    // Christmas light strings.
    std::optional<VehicleTheme> lights;
    QDateTime departure;
    bool passesThrough = false;
    bool queuesClosely = false;
    // A test vehicle that is sent back as delayed once it stands.
    bool backsOut = false;
    // When the timeline handed the departure out: the run is added as of then.
    QDateTime handedOutAt;
};

struct OverlayController::PendingSpawn
{
    struct Pictures
    {
        QList<QImage> frames;
        QList<QImage> lights;
        OverlayScene::Shadow shadow;
    };

    quint64 serial = 0;
    SpawnRequest request;
    double vehicleScale = 1;
    bool ready = false;
    Pictures pictures;
};

// The full-screen board's keys: watched for the whole application while the
// mode lasts, matched by where the key sits, answered at once.
class OverlayController::KeyMonitor final : public QObject
{
public:
    explicit KeyMonitor(OverlayController *controller);
    ~KeyMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OverlayController *m_controller;
};
