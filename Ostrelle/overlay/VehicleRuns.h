#pragma once

#include "Clock.h"
#include "GlintEmitter.h"
#include "OverlayScene.h"
#include "SpawnQueue.h"
#include "TramRun.h"
#include "VehicleCasting.h"
#include "VehicleMotion.h"
#include "VehicleTheme.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DepartureStore;
class OverlayBoard;
struct Departure;

// The vehicles along the dock: which departures get one (their pictures come
// from a SpawnQueue), the 60 Hz frames (resting while nothing on stage
// changes), delay signs, greying, glints, and fading them all out.
class VehicleRuns
{
public:
    using Painters = SpawnQueue::Painters;
    using SpawnRequest = SpawnQueue::Request;

    // What the others hear of the runs.
    struct Hooks
    {
        // A vehicle that is to be sent back has just started its run.
        std::function<void(const QString &id)> backsOut;
        // A vehicle is on stage.
        std::function<void()> added;
        // A frame has placed the vehicles.
        std::function<void()> framed;
        // A vehicle ended its run.
        std::function<void(const QString &id)> removed;
        // Every vehicle is fading out.
        std::function<void()> cleared;
    };

    VehicleRuns(OverlayScene &scene, Clock &clock, DepartureStore &store, const OverlayBoard &board, Painters painters,
                bool showsVehicles);
    ~VehicleRuns();
    VehicleRuns(const VehicleRuns &) = delete;
    VehicleRuns &operator=(const VehicleRuns &) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    bool showsVehicles() const { return m_showsVehicles; }
    void setShowsVehicles(bool shows) { m_showsVehicles = shows; }

    // Hands the store's upcoming departures to the timeline and spawns the
    // vehicles it asks for.
    void step();
    // Vehicles waiting to come in, with their pictures drawn or being drawn,
    // are at most a full board's worth, and hold no more than a budget (long
    // trains with light strings hold many times a tram): more is a flood,
    // whoever asks.
    static constexpr int maximumWaiting = 32;
    static constexpr qsizetype maximumWaitingBytes = qsizetype(64) << 20;
    // Those not yet at their stop, or still being drawn.
    int waitingVehicles() const;
    // Their pictures: as drawn, or as they will be.
    qsizetype waitingBytes() const;
    bool hasRoomToWait() const { return waitingVehicles() < maximumWaiting && waitingBytes() < maximumWaitingBytes; }
    // Draws the vehicle's pictures; it joins the stage once they are ready.
    // False, and nothing drawn, while the waiting vehicles fill the queue.
    bool requestSpawn(SpawnRequest request);
    // The standing vehicle backs out, its departure slipped by `slip` seconds.
    void sendBack(const QString &id, std::optional<int> delayMinutes, double slip);
    // Frames again at once when resting: what the vehicles stand on moved.
    void wake();
    void frame();
    // Removes every vehicle, fading it out.
    void fadeOut();
    // The mode changed: running vehicles keep their pictures, scaled to the
    // new size. Pictures drawn larger than the vehicles now stand are shrunk
    // to it, so that leaving full screen gives back what they took.
    void rescale();
    // Signs are drawn for one scale: a mode change draws them anew.
    void redrawSigns();

    const std::vector<TramRun> &runs() const { return m_runs; }
    // Bytes of the pictures the runs hold: door frames, greyed frames, light
    // strings and shadows.
    qsizetype pictureBytes() const;
    bool isAnimating() const { return m_animator != nullptr || m_frameRest != nullptr; }
    bool isDrawingFrames() const { return m_animator != nullptr; }
    int pendingSpawns() const { return m_spawns.size(); }
    OverlayScene::LayerID glintLayer() const { return m_glintLayer; }
    const VehicleMotion &motion() const { return *m_motion; }

    double stopX() const;
    double vehicleScale() const;
    // Which vehicles fit the room right of the board.
    VehicleCasting::Fits fitsRoom() const;

private:
    void spawn(const Departure &departure, const QDateTime &time, const QDateTime &now);
    void addRun(SpawnQueue::Spawn &spawn);
    void startAnimating();
    // Stops the frames until the next instant anything on stage changes.
    void restUntilNextChange(const QDateTime &now);
    void removeRun(const TramRun &run);
    qsizetype runBytes(const TramRun &run) const;
    // Reduces the run's pictures, smoothly, to those drawn for the vehicle
    // scale `s`, below the one they were drawn for.
    void shrink(TramRun &run, double s);
    double groundY() const;
    double screenWidth() const;
    double vehicleRoom() const;

    void showDelay(const std::optional<VehicleMotion::DelayNotice> &notice, TramRun &run);
    void drawBadge(const TramRun &run, const VehicleMotion::DelayNotice &notice);
    void placeBadge(const TramRun &run, double x);
    const QList<QImage> &greyFrames(TramRun &run);
    void updateGlints(const TramRun *run, double seconds);

    OverlayScene &m_scene;
    Clock &m_clock;
    DepartureStore &m_store;
    const OverlayBoard &m_board;
    Hooks m_hooks;
    bool m_showsVehicles;

    std::unique_ptr<VehicleMotion> m_motion;
    std::vector<TramRun> m_runs;
    SpawnQueue m_spawns;
    std::unique_ptr<Clock::Timer> m_animator;
    // While every vehicle stands still: wakes the frames at the next change
    // the timeline announced (m_restUntil).
    std::unique_ptr<Clock::Timer> m_frameRest;
    std::optional<QDateTime> m_restUntil;
    OverlayScene::LayerID m_glintLayer = 0;
    std::optional<GlintEmitter> m_glints;
    std::optional<std::chrono::milliseconds> m_lastFrameAt;
};
