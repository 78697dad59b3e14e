/*
 * Carries departures from the store to sprites on stage and off again. step() lets the motion pick
 * the departures that are due, their pictures are drawn through the spawn queue, and addRun() then
 * creates the layers and enters the vehicle in the motion. From there frame() asks the motion for
 * positions and copies them to the scene, until the motion drops the id. Runs and motion are
 * joined by id alone. Between changes the frame timer gives way to a single wake-up, so code that
 * alters the motion must call startAnimating() or wake() afterwards.
 */
#include "VehicleRuns.h"

#include "BoardPlacement.h"
#include "DepartureStore.h"
#include "HoverLayout.h"
#include "OverlayBoard.h"
#include "OverlayLog.h"
#include "OverlayPictures.h"
#include "RunPlan.h"
#include "TramArt.h"
#include "VehicleGreying.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::chrono::milliseconds frameInterval{16};
// The light strings twinkle at this many frames per second, all in step.
constexpr double twinkleRate = 9;
// Seconds from the Unix epoch to 1 January 2001, the twinkle's phase origin.
constexpr double twinkleEpoch = 978307200;
constexpr double fullScreenVehicleScale = 1.7;
constexpr double fullScreenGround = 2;
constexpr double fadeOutSeconds = 0.4;
// Room kept free at the right screen edge, and the width assumed without a
// measured screen.
constexpr double roomMargin = 24;
constexpr double widthWithoutGeometry = 1400;
// Keeps a side that is a whole number of pixels at the smaller scale from
// losing a pixel to rounding when it is worked out from the larger one.
constexpr double truncationSlack = 1e-6;

// Smoothly reduced to `pixels`, placed at the same pixels per point.
QImage reduced(const QImage &picture, const QSize &pixels)
{
    if (picture.isNull() || picture.size() == pixels)
        return picture;
    // The caller has worked out both sides already, each cut to whole pixels, so keeping the
    // aspect ratio here could make one of them a pixel short.
    QImage smaller = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    smaller.setDevicePixelRatio(picture.devicePixelRatio());
    return smaller;
}

void reduceAll(QList<QImage> &pictures, const QSize &pixels)
{
    for (QImage &picture : pictures)
        picture = reduced(picture, pixels);
}

qsizetype bytesOf(const QList<QImage> &pictures)
{
    qsizetype bytes = 0;
    for (const QImage &picture : pictures)
        bytes += picture.sizeInBytes();
    return bytes;
}

} // namespace

// The queue calls addRun() when a vehicle's pictures are complete, in the order of the requests.
// That can be well after the request, so addRun() must not assume that the screen mode is still
// the same.
VehicleRuns::VehicleRuns(OverlayScene &scene, Clock &clock, DepartureStore &store, const OverlayBoard &board,
                         Painters painters, bool showsVehicles)
    : m_scene(scene)
    , m_clock(clock)
    , m_store(store)
    , m_board(board)
    , m_showsVehicles(showsVehicles)
    , m_motion(std::make_unique<VehicleMotion>(VehicleMotion::Timing()))
    , m_spawns(std::move(painters), [this](SpawnQueue::Spawn &spawn) { addRun(spawn); })
{
}

VehicleRuns::~VehicleRuns() = default;

double VehicleRuns::vehicleScale() const
{
    return m_board.isFullScreen() ? fullScreenVehicleScale : 1;
}

double VehicleRuns::groundY() const
{
    if (m_board.isFullScreen())
        return fullScreenGround;
    return m_board.geometry() ? m_board.geometry()->groundY : 0;
}

double VehicleRuns::screenWidth() const
{
    return m_board.geometry() ? m_board.geometry()->screen.frame.width() : widthWithoutGeometry;
}

// What is left for a vehicle between its front at the stop and the right edge: on a screen 1400
// points wide with the stop at 300, that is 1400 - 300 - 24 = 1076 points.
double VehicleRuns::vehicleRoom() const
{
    return screenWidth() - stopX() - roomMargin;
}

VehicleCasting::Fits VehicleRuns::fitsRoom() const
{
    return RunPlan::fitsRoom(vehicleRoom(), vehicleScale());
}

double VehicleRuns::stopX() const
{
    HoverLayout::StopInputs in;
    in.geometry = m_board.geometry();
    in.fullScreen = m_board.isFullScreen();
    // Where the board was placed: asked every frame, and working the place
    // out anew can ask the window system for its screens.
    const QRectF board = m_board.frame();
    const double naturalHeight = BoardPlacement::naturalHeight(m_store.rowCount());
    // The scale is the board's present width over its natural width, while the height is passed
    // unscaled, as it would be at scale 1.
    in.board = {board.topLeft(), board.width() / BoardPlacement::naturalWidth, naturalHeight};
    return HoverLayout::stopX(in);
}

// Brings the stage in line with the timeline. With vehicles switched off the motion is given an
// empty list, which lets those on stage leave instead of vanishing.
void VehicleRuns::step()
{
    const QDateTime now = m_clock.now();
    QList<Departure> upcoming;
    QList<VehicleMotion::Departure> list;
    if (m_showsVehicles) {
        upcoming = m_store.upcoming(now);
        list = RunPlan::motionDepartures(upcoming);
    }
    // Handed on even when empty: the listed vehicles then leave.
    const QList<VehicleMotion::Departure> fresh = m_motion->follow(list, now);
    for (const VehicleMotion::Departure &d : fresh) {
        for (const Departure &departure : std::as_const(upcoming)) {
            // The motion hands back only an id and a time, so the full departure is looked up
            // again here. One that cannot be drawn gets no vehicle, though it has been handed out.
            if (departure.id == d.id && RunPlan::isDrawable(departure.route.type) && departure.time()) {
                spawn(departure, d.time, now);
                break;
            }
        }
    }
    if (m_motion->isIdle())
        return;
    // Resting vehicles wake only when the timeline now says otherwise.
    if (!m_frameRest || m_motion->nextChange(now) != m_restUntil)
        startAnimating();
}

void VehicleRuns::spawn(const Departure &departure, const QDateTime &time, const QDateTime &now)
{
    const RunPlan::Plan plan = RunPlan::forDeparture(departure, m_store.locality(), fitsRoom());
    SpawnRequest request;
    request.id = departure.id;
    request.family = plan.family;
    request.line = plan.line;
    request.headsign = plan.headsign;
    request.fleet = plan.isKnown ? plan.fleet : std::nullopt;
    request.title = plan.title;
    request.detail = plan.detail;
    if (plan.christmasLights)
        request.lights = VehicleTheme::christmas;
    request.departure = time;
    request.passesThrough = plan.passesThrough;
    request.handedOutAt = now;
    requestSpawn(std::move(request));
}

// Counts vehicles whose pictures are still being drawn and those on the books that have not
// reached their stop. With 2 in the queue and 3 runs, one of them already in, the answer is 4.
int VehicleRuns::waitingVehicles() const
{
    const auto onStage = std::count_if(m_runs.cbegin(), m_runs.cend(), [](const TramRun &run) { return run.cameIn; });
    return m_spawns.size() + int(m_runs.size() - size_t(onStage));
}

// Covers the same vehicles as waitingVehicles(): an estimate for pictures not yet drawn, and the
// real image sizes for runs still on their way.
qsizetype VehicleRuns::waitingBytes() const
{
    qsizetype bytes = m_spawns.pendingBytes();
    for (const TramRun &run : m_runs) {
        if (!run.cameIn)
            bytes += runBytes(run);
    }
    return bytes;
}

bool VehicleRuns::requestSpawn(SpawnRequest request)
{
    // A departure refused here stays handed out, as one whose pictures fail.
    if (!hasRoomToWait())
        return false;
    // The scales are fixed now, at the request. If the mode changes while the pictures are drawn,
    // addRun() makes up the difference.
    m_spawns.request(std::move(request), vehicleScale(), m_board.backingScale());
    return true;
}

// Layers start hidden, since only frame() knows where the vehicle belongs. They must be in the
// scene before shrink() is called, because it reads the sprite's layer back and modifies it.
void VehicleRuns::addRun(SpawnQueue::Spawn &spawn)
{
    const SpawnRequest &request = spawn.request;
    const QSizeF size = TramArt::size(request.family);
    TramRun run;
    run.id = request.id;
    run.frames = spawn.pictures.frames;
    run.length = size.width();
    run.drawnScale = spawn.vehicleScale;
    run.title = request.title;
    run.detail = request.detail;

    OverlayScene::Layer layer;
    layer.bounds = size * run.drawnScale;
    layer.scale = vehicleScale() / run.drawnScale;
    layer.image = run.frames.first();
    layer.shadow = spawn.pictures.shadow;
    layer.hidden = true;
    layer.z = 0;
    run.layer = m_scene.add(layer);
    if (!spawn.pictures.lights.isEmpty()) {
        run.lights = spawn.pictures.lights;
        OverlayScene::Layer lights = layer;
        lights.image = run.lights.first();
        lights.shadow.reset();
        run.lightsLayer = m_scene.add(lights);
    }
    // Drawn for full screen, which has been left meanwhile.
    if (vehicleScale() < run.drawnScale)
        shrink(run, vehicleScale());
    m_runs.push_back(std::move(run));

    // Added as of the hand-out, not as of now, so the time spent drawing does not delay the
    // vehicle. The backs-out hook comes after this, when the motion already knows the id.
    m_motion->add(request.id, request.departure, request.passesThrough, request.queuesClosely, request.handedOutAt);
    if (request.backsOut && m_hooks.backsOut)
        m_hooks.backsOut(request.id);
    startAnimating();
    if (m_hooks.added)
        m_hooks.added();
}

void VehicleRuns::sendBack(const QString &id, std::optional<int> delayMinutes, double slip)
{
    m_motion->sendBack(id, delayMinutes, slip, m_clock.now());
    startAnimating();
}

// Ends any rest and makes sure the frame timer runs; calling it while frames are running changes
// nothing. Forgetting the last frame time makes the first new frame count 0 s, so a long rest is
// neither logged as a late frame nor added to the glints' flight.
void VehicleRuns::startAnimating()
{
    m_frameRest.reset();
    m_restUntil.reset();
    if (m_animator)
        return;
    m_lastFrameAt.reset();
    m_animator = m_clock.repeating(frameInterval, [this] { frame(); });
}

// Only for a resting stage: one with no timer at all stays still.
void VehicleRuns::wake()
{
    if (m_frameRest)
        startAnimating();
}

// Swaps the frame timer for one shot at the next moment something changes. It leaves the frames
// running when glints are flying, when the motion names no later moment, or when the gap is too
// short to be worth it.
void VehicleRuns::restUntilNextChange(const QDateTime &now)
{
    // Glints fly every frame.
    if (m_glints && !m_glints->isEmpty())
        return;
    std::optional<QDateTime> next = m_motion->nextChange(now);
    if (!next || *next <= now)
        return;
    // Light strings step through their twinkle frames.
    for (const TramRun &run : m_runs) {
        if (run.lightsLayer && !m_scene.layer(*run.lightsLayer).hidden) {
            // One second after the origin, step is 9 + 1 = 10 and is due at 10 / 9 s, or 1111.1
            // ms. Rounded up to 1112 ms the next frame falls in step 10; at 1111 ms it would still
            // show step 9 and have to wait again.
            const double step = std::floor((now.toMSecsSinceEpoch() / 1000.0 - twinkleEpoch) * twinkleRate) + 1;
            const auto twinkle = qint64(std::ceil((step / twinkleRate + twinkleEpoch) * 1000));
            next = std::min(*next, QDateTime::fromMSecsSinceEpoch(twinkle, Qt::UTC));
            break;
        }
    }
    const qint64 wait = now.msecsTo(*next);
    // A gap of up to 32 ms, two frames, is simply run through.
    if (wait <= 2 * frameInterval.count())
        return;
    m_animator.reset();
    // Holds the motion's change alone, without the twinkle, because step() compares it with the
    // motion's own answer. With the twinkle time in it, each step() would wake the stage for
    // nothing.
    m_restUntil = m_motion->nextChange(now);
    m_frameRest = m_clock.singleShot(std::chrono::milliseconds(wait), [this] { startAnimating(); });
}

// Computes one picture of the stage. Without a measured screen it does nothing, but the timer goes
// on, so vehicles appear once there is a geometry.
void VehicleRuns::frame()
{
    if (!m_board.geometry())
        return;
    const QDateTime now = m_clock.now();
    const double s = vehicleScale();
    const double ground = groundY();
    const double width = screenWidth();
    const std::chrono::milliseconds monotonic = m_clock.monotonic();
    const double elapsed = m_lastFrameAt ? std::chrono::duration<double>(monotonic - *m_lastFrameAt).count() : 0;
    m_lastFrameAt = monotonic;
    // A frame this late missed its turn at 60 Hz: the event loop was held
    // (bench/idle_overlay.sh counts these lines).
    if (elapsed > 0.025)
        qCDebug(lcOverlay) << "late frame" << qRound(elapsed * 1000);

    QHash<QString, double> lengths;
    for (const TramRun &run : m_runs)
        lengths.insert(run.id, run.length);
    VehicleMotion::Stage stage;
    stage.width = width;
    stage.stop = VehicleMotion::Stop::front(stopX());
    stage.scale = s;
    // Widths are given at the present scale; an id without a run counts as 0 wide.
    const VehicleMotion::Frame result =
        m_motion->frame(now, stage, [&lengths, s](const QString &id) { return lengths.value(id, 0) * s; });
    QHash<QString, const VehicleMotion::Vehicle *> vehicles;
    // The pointers lead into `result`, which therefore has to outlive the loop over the runs.
    for (const VehicleMotion::Vehicle &v : result.vehicles)
        vehicles.insert(v.id, &v);

    const double twinkle = now.toMSecsSinceEpoch() / 1000.0 - twinkleEpoch;
    // The last run passing through trails the glints.
    const TramRun *through = nullptr;
    for (TramRun &run : m_runs) {
        const VehicleMotion::Vehicle *v = vehicles.value(run.id);
        if (!v) {
            // Its entry time has not come.
            m_scene.modify(run.layer, [](OverlayScene::Layer &l) { l.hidden = true; });
            if (run.lightsLayer)
                m_scene.modify(*run.lightsLayer, [](OverlayScene::Layer &l) { l.hidden = true; });
            continue;
        }
        // Once set it stays set, so a vehicle that later slips or backs out does not count as
        // waiting again. One passing through counts as soon as it is in view, since it has no stop
        // to reach.
        if (!run.cameIn && !v->isQueued) {
            const std::optional<QDateTime> arrival = m_motion->arrival(run.id);
            run.cameIn = v->passesThrough || !arrival || *arrival <= now;
        }
        const int last = int(run.frames.size()) - 1;
        // The nearest door picture is taken: with five pictures `last` is 4, so doors 0.6 open
        // give 2.4 and picture 2, which is half open.
        const int k = std::clamp(int(std::round(v->doors * last)), 0, last);
        QImage picture;
        // A new image is handed to the scene only when door step or greying changed; otherwise
        // `picture` stays null and the layer keeps the one it has.
        if (k != run.shownFrame || v->isGreyed != run.shownGrey) {
            run.shownFrame = k;
            run.shownGrey = v->isGreyed;
            picture = v->isGreyed ? greyFrames(run).at(k) : run.frames.at(k);
        }
        const QPointF at(v->x, ground);
        const double layerScale = s / run.drawnScale;
        m_scene.modify(run.layer, [&](OverlayScene::Layer &l) {
            l.hidden = false;
            l.position = at;
            l.scale = layerScale;
            if (!picture.isNull())
                l.image = picture;
        });
        if (run.lightsLayer) {
            // All vehicles derive the frame from the same clock, which keeps them in step. With 16
            // frames, 20 s after the origin is step 180, and 180 % 16 shows frame 4.
            const int j = int(qint64(std::floor(twinkle * twinkleRate)) % run.lights.size());
            QImage lights;
            if (j != run.shownLights) {
                run.shownLights = j;
                lights = run.lights.at(j);
            }
            // Light strings are off on a greyed vehicle.
            const bool hidden = v->isGreyed;
            m_scene.modify(*run.lightsLayer, [&](OverlayScene::Layer &l) {
                l.hidden = hidden;
                l.position = at;
                l.scale = layerScale;
                if (!lights.isNull())
                    l.image = lights;
            });
        }
        showDelay(v->delayNotice, run);
        if (run.badge)
            placeBadge(run, v->x);
        if (v->passesThrough)
            through = &run;
    }
    updateGlints(through, elapsed);
    if (m_hooks.framed)
        m_hooks.framed();

    // Asked after the motion has worked out this frame, so vehicles that have just left are gone
    // from the list. Their layers are removed first and the runs erased afterwards, since the
    // layer ids are kept in the runs.
    const QStringList ids = m_motion->vehicleIDs();
    const QSet<QString> alive(ids.cbegin(), ids.cend());
    for (const TramRun &run : m_runs) {
        if (!alive.contains(run.id))
            removeRun(run);
    }
    std::erase_if(m_runs, [&alive](const TramRun &run) { return !alive.contains(run.id); });
    // Glints already in the air live out their lives after the works tram.
    if (m_runs.empty() && (!m_glints || m_glints->isEmpty()))
        m_animator.reset();
    else
        restUntilNextChange(now);
}

void VehicleRuns::removeRun(const TramRun &run)
{
    m_scene.remove(run.layer);
    if (run.lightsLayer)
        m_scene.remove(*run.lightsLayer);
    if (run.badge)
        m_scene.remove(*run.badge);
    if (m_hooks.removed)
        m_hooks.removed(run.id);
}

// Clears the stage while the old sprites fade where they stand. The runs are taken out first, so
// frame() no longer moves those layers, and each layer is removed only when its fade ends. The
// cleared hook stands for all of them; the removed hook is not called.
void VehicleRuns::fadeOut()
{
    std::vector<TramRun> old = std::move(m_runs);
    m_runs.clear();
    // Pictures still being drawn belong to what is going away.
    m_spawns.clear();
    m_motion->removeAll();
    // A resting stage empties at its next frame, as a moving one does.
    wake();
    if (m_hooks.cleared)
        m_hooks.cleared();
    for (const TramRun &run : old) {
        for (const std::optional<OverlayScene::LayerID> &id : {std::optional(run.layer), run.lightsLayer, run.badge}) {
            if (!id)
                continue;
            OverlayScene *scene = &m_scene;
            const OverlayScene::LayerID layer = *id;
            m_scene.animateOpacity(layer, 0, fadeOutSeconds, [scene, layer] { scene->remove(layer); });
        }
    }
}

// Keeps the badge in line with the notice: none removes it, the same one leaves it alone, and a
// different one redraws the existing layer. Frames without a change thus cost no drawing.
void VehicleRuns::showDelay(const std::optional<VehicleMotion::DelayNotice> &notice, TramRun &run)
{
    if (!notice) {
        if (run.badgeNotice) {
            run.badgeNotice.reset();
            if (run.badge)
                m_scene.remove(*run.badge);
            run.badge.reset();
        }
        return;
    }
    if (run.badgeNotice == notice)
        return;
    run.badgeNotice = notice;
    if (!run.badge) {
        OverlayScene::Layer layer;
        layer.z = 13;
        run.badge = m_scene.add(layer);
    }
    drawBadge(run, *notice);
}

void VehicleRuns::drawBadge(const TramRun &run, const VehicleMotion::DelayNotice &notice)
{
    const QString text =
        OverlayPictures::delayText(notice.kind == VehicleMotion::DelayNotice::Kind::slipped, notice.minutes);
    m_board.drawSign(m_scene, *run.badge, text, OverlayPictures::delayRed(), QString());
}

// Fits the vehicles on stage to the present mode. One drawn at 1 is shown in full screen with a
// layer scale of 1.7; one drawn at 1.7 is shrunk on leaving and then has a layer scale of 1.
void VehicleRuns::rescale()
{
    const double s = vehicleScale();
    for (TramRun &run : m_runs) {
        // Pictures are scaled up as they are painted. Those drawn for a larger
        // scale are shrunk once: kept as they are, a vehicle spawned in full
        // screen would hold nearly three times the pixels until it leaves.
        if (s < run.drawnScale)
            shrink(run, s);
        for (const std::optional<OverlayScene::LayerID> &id : {std::optional(run.layer), run.lightsLayer})
            if (id)
                m_scene.modify(*id, [&](OverlayScene::Layer &l) { l.scale = s / run.drawnScale; });
    }
}

// Reduces all of a run's pictures to scale `s` and makes that its drawn scale. Detail is lost for
// good: back in full screen, the smaller pictures are scaled up. Frames, grey frames and lights
// must change together, because they share one layer size and drawnScale.
void VehicleRuns::shrink(TramRun &run, double s)
{
    if (run.frames.isEmpty() || !(s > 0))
        return;
    const OverlayScene::Layer layer = m_scene.layer(run.layer);
    const double dpr = run.frames.first().devicePixelRatio();
    const double ratio = s / run.drawnScale;
    // The sides a picture drawn now would have: its size at scale 1, times
    // the scale in pixels, each truncated.
    const QSizeF points = layer.bounds / run.drawnScale * s;
    // A sprite 170 points wide at scale 1.7 is 100 points at scale 1, so 200 pixels at two pixels
    // per point. Without the slack, 199.9999999 would be cut to 199.
    const QSize pixels(int(points.width() * dpr + truncationSlack), int(points.height() * dpr + truncationSlack));
    if (pixels.isEmpty())
        return;
    reduceAll(run.frames, pixels);
    if (run.greyFrames)
        reduceAll(*run.greyFrames, pixels);
    reduceAll(run.lights, pixels);
    run.drawnScale = s;

    // The sprite goes on showing the door step and greying it had, only smaller, since frame()
    // sends no new image until one of them changes.
    const QList<QImage> &shown = run.shownGrey && run.greyFrames ? *run.greyFrames : run.frames;
    const QImage picture = shown.at(std::clamp(run.shownFrame, 0, int(shown.size()) - 1));
    std::optional<OverlayScene::Shadow> shadow = layer.shadow;
    if (shadow && !shadow->image.isNull()) {
        // The shadow has a size of its own, so it is reduced by the ratio and kept at least one
        // pixel wide and high. Its offset shrinks along, or the shadow would drift away from the
        // vehicle.
        const QSize shadowPixels(std::max(1, qRound(shadow->image.width() * ratio)),
                                 std::max(1, qRound(shadow->image.height() * ratio)));
        shadow->image = reduced(shadow->image, shadowPixels);
        shadow->offset *= ratio;
    }
    const double layerScale = vehicleScale() / s;
    m_scene.modify(run.layer, [&](OverlayScene::Layer &l) {
        l.bounds = points;
        l.scale = layerScale;
        l.image = picture;
        l.shadow = shadow;
    });
    if (run.lightsLayer && !run.lights.isEmpty()) {
        // Before the first twinkle shownLights is -1, which the clamp turns into frame 0.
        const QImage lights = run.lights.at(std::clamp(run.shownLights, 0, int(run.lights.size()) - 1));
        m_scene.modify(*run.lightsLayer, [&](OverlayScene::Layer &l) {
            l.bounds = points;
            l.scale = layerScale;
            l.image = lights;
        });
    }
}

qsizetype VehicleRuns::runBytes(const TramRun &run) const
{
    qsizetype bytes = bytesOf(run.frames) + bytesOf(run.lights);
    if (run.greyFrames)
        bytes += bytesOf(*run.greyFrames);
    if (const std::optional<OverlayScene::Shadow> shadow = m_scene.layer(run.layer).shadow)
        bytes += shadow->image.sizeInBytes();
    return bytes;
}

qsizetype VehicleRuns::pictureBytes() const
{
    qsizetype bytes = 0;
    for (const TramRun &run : m_runs)
        bytes += runBytes(run);
    return bytes;
}

void VehicleRuns::redrawSigns()
{
    for (const TramRun &run : m_runs) {
        if (run.badge && run.badgeNotice)
            drawBadge(run, *run.badgeNotice);
    }
}

// Needs a run with a badge. The width is read from the layer, so the sign has to be drawn before
// it is placed.
void VehicleRuns::placeBadge(const TramRun &run, double x)
{
    const double s = vehicleScale();
    const double width = m_scene.layer(*run.badge).bounds.width();
    const QPointF at(HoverLayout::signCentreX(x, width, m_board.isFullScreen(), screenWidth()),
                     groundY() + HoverLayout::railPictureHeight * s - 6);
    m_scene.modify(*run.badge, [at](OverlayScene::Layer &l) { l.position = at; });
}

// Made on first use and then kept, so vehicles that are never greyed cost no second set of
// pictures.
const QList<QImage> &VehicleRuns::greyFrames(TramRun &run)
{
    if (!run.greyFrames) {
        QList<QImage> grey;
        for (const QImage &frame : std::as_const(run.frames)) {
            const QImage g = VehicleGreying::greyed(frame);
            // A frame that cannot be greyed is kept in colour, so both lists stay equally long and
            // a door index fits either.
            grey.append(g.isNull() ? frame : g);
        }
        run.greyFrames = grey;
    }
    return *run.greyFrames;
}

// Moves the glints on by `seconds` and shows them; `run` is the vehicle they trail, or null.
// Without one no new glints are born, but those in flight carry on until they are gone.
void VehicleRuns::updateGlints(const TramRun *run, double seconds)
{
    if (!m_glints) {
        m_glints.emplace();
        OverlayScene::Layer layer;
        layer.z = 9;
        layer.hidden = true;
        m_glintLayer = m_scene.add(layer);
    }
    const double s = vehicleScale();
    if (run) {
        const double width = screenWidth();
        // Vehicles face left, so the tail is the front plus the length: a front at 1300 and a
        // length of 200 give 1500. On a screen 1400 wide that is still outside, so the birth rate
        // is 0 and the source is held at the edge.
        const double tail = m_scene.layer(run->layer).position.x() + run->length * s;
        m_glints->setBirthRate(tail > 0 && tail < width ? 1 : 0);
        m_glints->setPosition(QPointF(std::min(width, std::max(tail, 0.0)), groundY() + 2 * s));
        m_glints->setScale(0.14 * s);
    } else {
        m_glints->setBirthRate(0);
    }
    const bool wasEmpty = m_glints->isEmpty();
    m_glints->advance(seconds);
    if (m_glints->isEmpty()) {
        // Done once, when the last glint goes out: the layer is hidden and its image let go. Later
        // empty frames leave the scene alone.
        if (!wasEmpty)
            m_scene.modify(m_glintLayer, [](OverlayScene::Layer &l) {
                l.hidden = true;
                l.image = QImage();
            });
        return;
    }
    const QRectF bounds = m_glints->bounds();
    const QImage picture = m_glints->render(m_board.backingScale());
    m_scene.modify(m_glintLayer, [&](OverlayScene::Layer &l) {
        l.hidden = false;
        l.bounds = bounds.size();
        l.position = bounds.topLeft(); // y up: the lower-left corner
        l.image = picture;
        l.imageRect = QRectF();
    });
}
