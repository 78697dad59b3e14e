#include "OverlayController.h"

#include "BoardRenderer.h"
#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "DockProbe.h"
#include "OverlayLog.h"
#include "OverlayWindow.h"
#include "RunPlan.h"
#include "SafePng.h"
#include "Settings.h"
#include "TramArt.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// The dock counts as moved when its top moves by more than this.
constexpr double dockMoveTolerance = 0.5;
// Every this many seconds, while no vehicle runs, the dock is measured anew.
constexpr qint64 relayoutEverySeconds = 5;
// The backing scale before anything is measured: the finer one.
constexpr double defaultBackingScale = 2;
// What waits for the board's first paint waits no longer than this.
constexpr std::chrono::seconds firstPaintWait{2};

} // namespace

class OverlayController::BoardView final : public OverlayBoard
{
public:
    explicit BoardView(const OverlayController &controller)
        : m_c(controller)
    {
    }

    OverlayWindow *window() const override { return m_c.m_window.get(); }
    const std::optional<DockGeometry> &geometry() const override { return m_c.m_geometry; }
    bool isVisible() const override { return m_c.m_boardVisible; }
    bool isFullScreen() const override { return m_c.isFullScreen(); }
    QRectF frame() const override { return m_c.boardFrame(); }
    double backingScale() const override { return m_c.backingScale(); }
    QList<QRectF> panelFrames() const override { return m_c.panelFrames(); }

private:
    const OverlayController &m_c;
};

OverlayController::OverlayController(DepartureStore &store, DockProbe &probe, QObject *parent)
    : OverlayController(store, probe, Services(), parent)
{
}

OverlayController::OverlayController(DepartureStore &store, DockProbe &probe, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_probe(probe)
    , m_desktopSnapshot(
          std::make_unique<DesktopSnapshot>(services.desktop ? *services.desktop : probe.desktop(), probe))
    , m_desktop(*m_desktopSnapshot)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_defaults(services.defaults ? std::move(*services.defaults) : Defaults::standard())
    , m_makeShaper(services.makeShaper ? std::move(services.makeShaper) : &WindowShaper::createNative)
    , m_render(services.render ? std::move(services.render) : &BoardRenderer::image)
    , m_makePointerWatch(services.makePointerWatch ? std::move(services.makePointerWatch) : &PointerWatch::createNative)
    , m_ownSpeech(services.speech ? nullptr : std::make_unique<BoardSpeech>())
    , m_speech(services.speech ? *services.speech : *m_ownSpeech)
    , m_scene(std::make_unique<OverlayScene>(m_clock))
    , m_boardView(std::make_unique<BoardView>(*this))
{
    VehicleRuns::Painters painters;
    painters.picture = services.picture ? std::move(services.picture) : &TramArt::image;
    painters.lights = services.lights ? std::move(services.lights) : &TramArt::lights;
    painters.drawPictures = std::move(services.drawPictures);
    if (!painters.drawPictures)
        painters.drawPictures = SpawnQueue::onThreadPool(*this);
    // A stored index out of range must never pick a size that is not there.
    m_boardSize = int(Settings::boardSize.value(m_defaults));
    m_runsOnScreenEdge = Settings::runsOnScreenEdge.value(m_defaults);
    m_staysOnDesktop = Settings::boardOnDesktop.value(m_defaults);
    m_customBoardOrigin = BoardPlacement::storedOrigin(m_defaults);
    m_boardDisplayID = Settings::boardDisplay.read(m_defaults);

    m_runs = std::make_unique<VehicleRuns>(*m_scene, m_clock, m_store, *m_boardView, std::move(painters),
                                           Settings::showsVehicles.value(m_defaults));
    m_dimming = std::make_unique<BoardDimming>(m_clock, *m_boardView, Settings::boardDimmed.value(m_defaults));
    m_fullScreen = std::make_unique<FullScreenBoard>(m_store, m_speech, *this, [this] { toggleFullScreen(); });
    m_hover = std::make_unique<HoverControls>(*m_scene, m_clock, *m_boardView, *m_runs, *m_dimming);
    m_tests = std::make_unique<TestVehicles>(*m_runs, m_store, m_clock);

    HoverControls *hover = m_hover.get();
    TestVehicles *tests = m_tests.get();
    VehicleRuns::Hooks runHooks;
    runHooks.backsOut = [tests](const QString &id) { tests->planSendBack(id); };
    runHooks.added = [this, hover] {
        hover->vehicleAdded();
        // Vehicles on stage: the clock goes back to every second.
        armClock();
    };
    runHooks.framed = [hover] { hover->positionLabel(); };
    runHooks.removed = [hover](const QString &id) { hover->vehicleRemoved(id); };
    runHooks.cleared = [hover] { hover->dropLabel(); };
    m_runs->setHooks(std::move(runHooks));

    HoverControls::Hooks hoverHooks;
    hoverHooks.clicked = [this](Command command) { buttonClicked(command); };
    hoverHooks.dragBoard = [this](QPointF p, QPointF grab) { dragBoard(p, grab); };
    hoverHooks.dropBoard = [this] { dropBoard(); };
    m_hover->setHooks(std::move(hoverHooks));

    connect(&m_store, &DepartureStore::changed, this, &OverlayController::storeChanged);
}

OverlayController::~OverlayController() = default;

void OverlayController::start()
{
    if (m_started)
        return;
    m_started = true;
    buildWindow();
    layout();
    // Mapped once it has its screen and the board its place and picture.
    if (m_boardVisible && !m_offScreen)
        m_window->present();
    if (m_window->isPresented()) {
        // After this paint has reached the screen.
        connect(
            m_window.get(), &OverlayWindow::painted, this,
            [this] { QMetaObject::invokeMethod(this, &OverlayController::firstPaintDone, Qt::QueuedConnection); },
            Qt::SingleShotConnection);
        // A window the display never shows is never painted.
        m_firstPaintTimer = m_clock.singleShot(firstPaintWait, [this] { firstPaintDone(); });
    } else {
        QMetaObject::invokeMethod(this, &OverlayController::firstPaintDone, Qt::QueuedConnection);
    }
    watchScreens();
    // Each tick arms the next one, for when what it looks at can change.
    connect(&m_probe, &DockProbe::changed, this, &OverlayController::tick);
    m_probe.start();
    m_hover->start(m_makePointerWatch());
    tick();
}

void OverlayController::afterFirstPaint(Callback then)
{
    if (m_firstPaintDone)
        then();
    else
        m_afterFirstPaint.push_back(std::move(then));
}

void OverlayController::firstPaintDone()
{
    if (m_firstPaintDone)
        return;
    m_firstPaintDone = true;
    m_firstPaintTimer.reset();
    // The start-up measurement (bench/startup_loading.sh) reads this: the
    // process's CPU time, all threads, up to the board's first frame.
    qCInfo(lcOverlay) << "CPU ms at the first frame" << std::clock() * 1000 / CLOCKS_PER_SEC;
    for (Callback &then : std::exchange(m_afterFirstPaint, {}))
        then();
}

void OverlayController::buildWindow()
{
    m_window = std::make_unique<OverlayWindow>(m_makeShaper());
    m_window->setScene(m_scene.get());
    const QPointer<OverlayController> self(this);
    m_window->onDown = [self](QPointF p) {
        if (self)
            self->mouseDown(p);
    };
    m_window->onDrag = [self](QPointF p) {
        if (self)
            self->mouseDragged(p);
    };
    m_window->onUp = [self](QPointF p) {
        if (self)
            self->mouseUp(p);
    };
    m_window->setLevel(level());
    m_hover->build();
}

void OverlayController::watchScreens()
{
    // Screen changes arrive in bursts; each lays out from the event loop,
    // after Qt has finished updating its screens.
    const auto later = [this] {
        QMetaObject::invokeMethod(this, &OverlayController::screensChanged, Qt::QueuedConnection);
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, later](QScreen *screen) {
        watchScreen(screen);
        later();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, later);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, later);
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
}

void OverlayController::watchScreen(QScreen *screen)
{
    const auto later = [this] {
        QMetaObject::invokeMethod(this, &OverlayController::screensChanged, Qt::QueuedConnection);
    };
    connect(screen, &QScreen::geometryChanged, this, later);
    connect(screen, &QScreen::availableGeometryChanged, this, later);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, later);
}

void OverlayController::screensChanged()
{
    // The probe's last sample predates the change: read the screens anew.
    m_probe.sample();
    layout();
}

void OverlayController::layout()
{
    const DesktopSnapshot::Step step(*m_desktopSnapshot);
    if (m_hover->isDragging())
        return;
    const std::optional<DesktopInfo::Screen> screen = boardScreen();
    if (!screen)
        return;
    const DockGeometry g = geometryOn(*screen);
    if (!m_window)
        return;
    m_geometry = g;
    m_window->setScreenFrame(windowFrame(g.screen));
    // A compositor may have started or stopped since the last layout.
    m_window->refreshShape();
    placeBoard(boardOrigin());
    m_lastBoard.reset();
    updateBoard();
}

void OverlayController::placeBoard(QPointF origin)
{
    if (!m_window)
        return;
    m_window->setBoardRect(QRectF(origin, BoardPlacement::boardSize(placementInputs())));
    m_hover->place({origin, boardZoom(), BoardPlacement::naturalHeight(m_store.rowCount())},
                   m_store.nextSibling().has_value());
    // The vehicles stop by the board and stand on the dock.
    m_runs->wake();
}

void OverlayController::tick()
{
    const DesktopSnapshot::Step step(*m_desktopSnapshot);
    const bool showing = m_probe.current().showing;
    if (showing != m_lastDockShowing) {
        m_lastDockShowing = showing;
        layout();
    } else if (dockMoved()) {
        layout();
    } else {
        const qint64 seconds = m_clock.now().toSecsSinceEpoch();
        if (seconds % relayoutEverySeconds != 0 || !m_runs->runs().empty())
            updateBoard();
        else
            layout();
    }
    m_runs->step();
    armClock();
}

void OverlayController::armClock()
{
    if (!m_started)
        return;
    m_clockTimer = m_clock.singleShot(nextTickIn(), [this] { tick(); });
}

std::chrono::milliseconds OverlayController::nextTickIn() const
{
    using std::chrono::milliseconds;
    const QDateTime now = m_clock.now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 second = 1000;
    const auto after = [nowMs](qint64 at) { return std::max<qint64>(at - nowMs, 0); };
    // On the next whole second: vehicles on stage, about to come, or the
    // station display, where the per-second steps show.
    if (!m_runs->runs().empty() || m_runs->pendingSpawns() > 0 || isFullScreen())
        return milliseconds(after((nowMs / second + 1) * second));

    // Otherwise only when a tick can find something new: the next relayout
    // mark, the board's next change (its clock shows minutes; a row's
    // minutes count down; a departed row goes) or the next departure a
    // vehicle comes for.
    const qint64 minute = 60 * second;
    const qint64 mark = relayoutEverySeconds * second;
    qint64 due = (nowMs / mark + 1) * mark;
    due = std::min(due, (nowMs / minute + 1) * minute);
    const QList<Departure> upcoming = m_store.upcoming(now);
    const int rows = m_store.rowCount();
    for (qsizetype i = 0; i < upcoming.size(); ++i) {
        const std::optional<QDateTime> time = upcoming[i].time();
        if (!time)
            continue;
        const qint64 at = time->toMSecsSinceEpoch();
        const qint64 ahead = at - nowMs;
        if (i < rows) {
            if (ahead <= 0)
                due = std::min(due, at + second); // leaves the board
            else if (ahead < 60 * minute)
                due = std::min(due, nowMs + ahead % minute + 1); // once a whole minute less is left
            else
                due = std::min(due, at - 60 * minute + 1); // from a clock time to minutes
        }
    }
    if (m_runs->showsVehicles()) {
        const qint64 lead = qint64(m_runs->motion().timing().leadTime * second);
        for (const VehicleMotion::Departure &d : RunPlan::motionDepartures(upcoming)) {
            const qint64 pickUp = d.time.toMSecsSinceEpoch() - lead;
            if (d.time.isValid() && pickUp > nowMs)
                due = std::min(due, pickUp);
        }
    }
    return milliseconds(after(due));
}

bool OverlayController::dockMoved() const
{
    if (isFullScreen() || m_hover->isDragging() || !m_geometry)
        return false;
    const std::optional<DesktopInfo::Screen> screen = boardScreen();
    if (!screen)
        return false;
    const DockGeometry g = geometryOn(*screen);
    if (std::abs(g.groundY - m_geometry->groundY) > dockMoveTolerance)
        return true;
    // Two screens without identifiers count as the same.
    return g.screen.displayID != m_geometry->screen.displayID;
}

void OverlayController::storeChanged()
{
    const DesktopSnapshot::Step step(*m_desktopSnapshot);
    const int rows = m_store.rowCount();
    if (!m_shownRowCount)
        m_shownRowCount = rows;
    if (rows != *m_shownRowCount) {
        m_shownRowCount = rows;
        m_lastBoard.reset();
        layout();
    }
    const QString key = m_store.platformIDs().join(QLatin1Char('|'));
    if (!m_shownStopID)
        m_shownStopID = key;
    if (key != *m_shownStopID) {
        m_shownStopID = key;
        m_runs->fadeOut();
    }
    placeBoard(boardOrigin());
    tick();
}

void OverlayController::updateBoard()
{
    const BoardContent content = m_store.boardContent(m_clock.now());
    if (m_lastBoard && *m_lastBoard == content)
        return;
    const bool same = m_shownBoard && *m_shownBoard == content;
    m_lastBoard = content;
    if (!m_window)
        return;
    m_window->setAccessibleValue(BoardSpeech::stopSentence(m_store, m_clock) + QLatin1Char(' ')
                                 + BoardSpeech::departuresText(m_store, m_clock));
    // A layout asks for the picture again; the same content at the same
    // scale would draw the same pixels.
    const double zoom = boardZoom();
    const double scale = zoom * backingScale();
    if (same && scale == m_shownScale && zoom == m_shownZoom)
        return;
    m_shownBoard = content;
    m_shownScale = scale;
    m_shownZoom = zoom;
    m_window->setBoardPicture(m_render(content, scale), zoom);
}

void OverlayController::setBoardVisible(bool visible)
{
    if (visible == m_boardVisible)
        return;
    m_boardVisible = visible;
    if (visible) {
        if (m_window && !m_offScreen)
            m_window->present();
        layout();
    } else {
        if (isFullScreen())
            toggleFullScreen();
        if (m_window)
            m_window->hide();
    }
    if (m_onBoardVisibilityChange)
        m_onBoardVisibilityChange();
}

void OverlayController::setBoardSize(int index)
{
    const int size = BoardPlacement::clampedSizeIndex(index);
    if (size == m_boardSize)
        return;
    m_boardSize = size;
    Q_EMIT boardSizeChanged(size);
}

void OverlayController::setStaysOnDesktop(bool onDesktop)
{
    m_staysOnDesktop = onDesktop;
    Settings::boardOnDesktop.write(m_defaults, onDesktop);
    if (!isFullScreen() && m_window)
        m_window->setLevel(level());
}

void OverlayController::resetBoardPosition()
{
    m_customBoardOrigin.reset();
    m_boardDisplayID.reset();
    Settings::boardX.remove(m_defaults);
    Settings::boardY.remove(m_defaults);
    Settings::boardDisplay.remove(m_defaults);
    layout();
}

BoardPlacement::Inputs OverlayController::placementInputs() const
{
    return {m_geometry, m_store.rowCount(), m_boardSize, isFullScreen(), m_customBoardOrigin, isOnChosenDisplay()};
}

QPointF OverlayController::boardOrigin() const
{
    return BoardPlacement::boardOrigin(placementInputs());
}

double OverlayController::boardZoom() const
{
    return BoardPlacement::boardZoom(placementInputs());
}

bool OverlayController::isOnChosenDisplay() const
{
    if (!m_boardDisplayID)
        return true;
    for (const DesktopInfo::Screen &s : m_desktop.screens()) {
        if (s.persistentID == m_boardDisplayID)
            return true;
    }
    return false;
}

std::optional<DesktopInfo::Screen> OverlayController::boardScreen() const
{
    const QList<DesktopInfo::Screen> screens = m_desktop.screens();
    if (m_boardDisplayID) {
        for (const DesktopInfo::Screen &s : screens) {
            if (s.persistentID == m_boardDisplayID)
                return s;
        }
    }
    return DockGeometry::dockScreen(screens);
}

DockGeometry OverlayController::geometryOn(const DesktopInfo::Screen &screen) const
{
    return DockGeometry::on(screen, !m_runsOnScreenEdge, m_desktop, m_probe);
}

QScreen *OverlayController::qtScreen(const DesktopInfo::Screen &screen) const
{
    for (QScreen *q : QGuiApplication::screens()) {
        if (!screen.name.isEmpty() && q->name() == screen.name)
            return q;
    }
    return nullptr;
}

QRect OverlayController::windowFrame(const DesktopInfo::Screen &screen) const
{
    if (QScreen *q = qtScreen(screen))
        return q->geometry();
    // No Qt screen of that name: the desktop's y-up frame turned top-down
    // against the primary screen.
    const QRectF f = screen.frame;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRectF p = primary ? QRectF(primary->geometry()) : QRectF(0, 0, f.width(), f.height());
    return QRectF(p.x() + f.x(), p.y() + p.height() - f.y() - f.height(), f.width(), f.height()).toAlignedRect();
}

double OverlayController::backingScale() const
{
    if (!m_geometry)
        return defaultBackingScale;
    if (const QScreen *q = qtScreen(m_geometry->screen))
        return q->devicePixelRatio();
    return m_window ? m_window->devicePixelRatioF() : defaultBackingScale;
}

WindowShaper::Level OverlayController::level() const
{
    return m_staysOnDesktop ? WindowShaper::Level::desktop : WindowShaper::Level::aboveWindows;
}

QList<QRectF> OverlayController::panelFrames() const
{
    if (!m_geometry)
        return {};
    const QRectF screen = m_geometry->screen.frame;
    QList<QRectF> frames;
    // The probe's source answers from what it read last while the desktop
    // stands still.
    for (const DesktopInfo::DockWindow &panel : m_desktop.dockWindows()) {
        // A dock far larger than what it draws takes clicks on its drawn
        // body alone (its strip while it hides): the rest is the board's.
        const QRectF takes = panel.body();
        if (takes.intersects(screen))
            frames.append(takes.translated(-screen.topLeft()));
    }
    return frames;
}

QRectF OverlayController::boardFrame() const
{
    if (m_window)
        return m_window->boardRect();
    return QRectF(boardOrigin(), BoardPlacement::boardSize(placementInputs()));
}

void OverlayController::mouseDown(QPointF p)
{
    m_hover->mouseDown(p);
}

void OverlayController::mouseDragged(QPointF p)
{
    m_hover->mouseDragged(p);
}

void OverlayController::mouseUp(QPointF p)
{
    m_hover->mouseUp(p);
}

void OverlayController::dragBoard(QPointF p, QPointF grab)
{
    QPointF q = p;
    if (const std::optional<QPoint> global = m_hover->pointerPosition()) {
        const QScreen *primary = QGuiApplication::primaryScreen();
        const QRectF primaryFrame = primary ? QRectF(primary->geometry()) : QRectF();
        const QPointF m = DesktopInfo::fromTopDown(QRectF(QPointF(*global), QSizeF(0, 0)), primaryFrame).topLeft();
        if (!m_geometry->screen.frame.contains(m)) {
            // Dragged onto another screen: the window follows the pointer.
            for (const DesktopInfo::Screen &screen : m_desktop.screens()) {
                if (screen.frame.contains(m) && m_window) {
                    m_geometry = geometryOn(screen);
                    m_window->setScreenFrame(windowFrame(screen));
                    q = m - screen.frame.topLeft();
                    break;
                }
            }
        }
    }
    const double y = BoardPlacement::snappedY(q.y() - grab.y(), m_geometry->groundY);
    m_customBoardOrigin = QPointF(q.x() - grab.x(), y);
    placeBoard(boardOrigin());
}

void OverlayController::dropBoard()
{
    if (!m_customBoardOrigin || !m_geometry)
        return;
    Settings::boardX.write(m_defaults, m_customBoardOrigin->x());
    Settings::boardY.write(m_defaults, m_customBoardOrigin->y());
    const std::optional<DesktopInfo::Screen> dock = DockGeometry::dockScreen(m_desktop.screens());
    const std::optional<quint32> dockID = dock ? dock->displayID : std::nullopt;
    if (m_geometry->screen.displayID == dockID)
        m_boardDisplayID.reset();
    else
        m_boardDisplayID = m_geometry->screen.persistentID;
    if (m_boardDisplayID)
        Settings::boardDisplay.write(m_defaults, *m_boardDisplayID);
    else
        Settings::boardDisplay.remove(m_defaults);
    layout();
}

bool OverlayController::perform(Command command)
{
    switch (command) {
    case Command::fullScreen:
        toggleFullScreen();
        return true;
    case Command::toggleBoard:
        setBoardVisible(!m_boardVisible);
        return true;
    case Command::closeBoard:
        setBoardVisible(false);
        return true;
    case Command::toggleDim:
        setDimmed(!isDimmed());
        return true;
    default:
        return false;
    }
}

void OverlayController::buttonClicked(Command command)
{
    // The stop picker opens over the board at the panel, not behind the
    // full-screen one.
    if (command == Command::chooseStop && isFullScreen())
        toggleFullScreen();
    if (m_onCommand)
        m_onCommand(command);
    else
        perform(command);
}

void OverlayController::setDimmed(bool dimmed)
{
    Settings::boardDimmed.write(m_defaults, dimmed);
    m_dimming->setDimmed(dimmed);
    m_hover->updateDimButton();
    // The pointer may stand still: the new mode applies at once.
    m_hover->recheck();
    if (m_onModeChange)
        m_onModeChange();
    m_dimming->update(m_hover->pointerIsNear());
}

void OverlayController::toggleFullScreen()
{
    if (!m_window)
        return;
    // Entering with the board hidden would leave keys swallowed by a window
    // nobody sees; leaving always works.
    if (isFullScreen())
        m_fullScreen->leave(*m_window, level());
    else if (m_boardVisible && !m_offScreen)
        m_fullScreen->enter(*m_window);
    else
        return;
    m_hover->modeChanged();
    m_runs->rescale();
    layout();
    m_runs->redrawSigns();
    m_hover->redrawLabel();
    m_runs->frame();
    m_hover->watchPointer();
    // Click-through again at once, not at the pointer's next move: a click
    // right after leaving must reach the window below.
    if (!isFullScreen())
        m_hover->tick();
    m_dimming->update(m_hover->pointerIsNear());
    armClock();
    if (m_onModeChange)
        m_onModeChange();
}

void OverlayController::fadeOutRuns()
{
    m_runs->fadeOut();
}

const QStringList &OverlayController::parade()
{
    return TestVehicles::parade();
}

bool OverlayController::isChristmasSeason(const QDateTime &now)
{
    return TestVehicles::isChristmasSeason(now);
}

void OverlayController::spawnTestTram(bool backsOut, const std::optional<QString> &family,
                                      const std::optional<VehicleTheme> &theme, const std::optional<QDateTime> &due)
{
    m_tests->spawnTestTram(backsOut, family, theme, due);
}

void OverlayController::sendEarlyVehicle()
{
    m_tests->sendEarlyVehicle();
}

bool OverlayController::snapshot(const QString &path)
{
    m_hover->tick();
    if (!m_window || m_window->width() <= 0)
        return false;
    // In place of the desktop, outside full screen.
    const std::optional<QColor> background =
        isFullScreen() ? std::nullopt : std::optional(QColor::fromRgbF(0.2f, 0.28f, 0.36f));
    m_hover->revealForSnapshot();
    const QImage picture = m_window->snapshot(backingScale(), background);
    if (picture.isNull())
        return false;
    // All or nothing over a file; a device or pipe (/dev/stdout) is written, never replaced.
    return SafeFile::writePng(path, picture);
}
