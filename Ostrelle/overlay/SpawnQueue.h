#pragma once

#include "OverlayScene.h"
#include "VehicleTheme.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <list>
#include <optional>

class QObject;

// Vehicles waiting for their pictures: the door frames, the shadow and the
// light strings of each are drawn off the main thread, and the vehicles are
// handed on in the order they were asked for, so queueing on stage is as if
// each had been drawn at once.
class SpawnQueue
{
public:
    struct Request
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

    struct Pictures
    {
        // Doors 0, 0.25, 0.5, 0.75 and 1 open, facing left.
        QList<QImage> frames;
        QList<QImage> lights;
        OverlayScene::Shadow shadow;
    };

    struct Spawn
    {
        Request request;
        // The vehicle scale the pictures were drawn for.
        double vehicleScale = 1;
        Pictures pictures;
    };

    // A vehicle's picture and the frames of its light strings.
    using Picture = std::function<QImage(QStringView family, const QString &line, const QString &headsign,
                                         const std::optional<QString> &fleet, double doors, bool facingLeft,
                                         double scale, std::optional<VehicleTheme> theme)>;
    using Lights =
        std::function<QImage(QStringView family, VehicleTheme theme, int frame, bool facingLeft, double scale)>;
    // Runs `draw` somewhere, then `done` on the main thread.
    using DrawPictures = std::function<void(std::function<void()> draw, std::function<void()> done)>;

    // How the pictures are drawn (see OverlayController::Services).
    struct Painters
    {
        Picture picture;
        Lights lights;
        DrawPictures drawPictures;
    };

    // Draws on the global thread pool and hands the result back on the main
    // thread while `guard` lives.
    static DrawPictures onThreadPool(QObject &guard);

    // `ready` gets each vehicle whose pictures are all there, in order.
    SpawnQueue(Painters painters, std::function<void(Spawn &)> ready);

    // Starts drawing (how many may wait is the caller's to bound).
    void request(Request request, double vehicleScale, double backingScale);
    // Pictures still being drawn are dropped when they arrive.
    void clear() { m_pending.clear(); }
    int size() const { return int(m_pending.size()); }
    // What the pictures being drawn will hold.
    qsizetype pendingBytes() const;

private:
    struct Pending
    {
        quint64 serial = 0;
        qsizetype bytes = 0;
        Spawn spawn;
        bool ready = false;
    };
    void deliver();

    Painters m_painters;
    std::function<void(Spawn &)> m_ready;
    std::list<Pending> m_pending;
    quint64 m_serial = 0;
};
