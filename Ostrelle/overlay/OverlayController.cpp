#include "OverlayController.h"
#include "OverlayControllerPrivate.h"

#include "BoardRenderer.h"
#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "DockProbe.h"
#include "OverlayWindow.h"
#include "Settings.h"
#include "TramArt.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

#include <cmath>

namespace {


constexpr std::chrono::seconds clockInterval{1};
// The dock counts as moved when its top moves by more than this.
constexpr double dockMoveTolerance = 0.5;
// Every this many seconds, while no vehicle runs, the dock is measured anew.
constexpr qint64 relayoutEverySeconds = 5;
// The backing scale before anything is measured: the finer one.
constexpr double defaultBackingScale = 2;

} // namespace

// The desktop as the controller reads it. The screens come from the probe's
// last sample: the probe's thread asks the display server for them once a
// second anyway, and the main thread need not wait for the same answers.
class OverlayController::DesktopSnapshot final : public DesktopInfo
{
public:
    DesktopSnapshot(const DesktopInfo &source, DockProbe &sampledBy)
        : m_source(source)
        , m_probe(sampledBy)
    {
    }

    QList<Screen> screens() const override
    {
        if (m_depth == 0)
            return read();
        if (!m_screens)
            m_screens = read();
        return *m_screens;
    }
    QList<DockWindow> dockWindows() const override { return m_source.dockWindows(); }
    std::optional<QRectF> workArea() const override { return m_source.workArea(); }
    EstimateInputs estimateInputs() const override { return m_source.estimateInputs(); }

    void begin() { ++m_depth; }
    void end()
    {
        if (--m_depth == 0)
            m_screens.reset();
    }

private:
    QList<Screen> read() const { return m_probe.screens(); }

    const DesktopInfo &m_source;
    DockProbe &m_probe;
    int m_depth = 0;
    mutable std::optional<QList<Screen>> m_screens;
};

// One step of the controller: within it the screens are read once.
class OverlayController::Step
{
public:
    explicit Step(DesktopSnapshot &snapshot)
        : m_snapshot(snapshot)
    {
        m_snapshot.begin();
    }
    ~Step() { m_snapshot.end(); }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    DesktopSnapshot &m_snapshot;
};

OverlayController::OverlayController(DepartureStore &store, DockProbe &probe, QObject *parent)
    : OverlayController(store, probe, Services(), parent)
{
}

OverlayController::OverlayController(DepartureStore &store, DockProbe &probe, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_probe(probe)
    , m_desktopSnapshot(std::make_unique<DesktopSnapshot>(services.desktop ? *services.desktop : probe.desktop(), probe))
    , m_desktop(*m_desktopSnapshot)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_defaults(services.defaults ? std::move(*services.defaults) : Defaults::standard())
    , m_makeShaper(services.makeShaper ? std::move(services.makeShaper) : &WindowShaper::createNative)
    , m_render(services.render ? std::move(services.render) : &BoardRenderer::image)
    , m_makePointerWatch(services.makePointerWatch ? std::move(services.makePointerWatch)
                                                   : &PointerWatch::createNative)
    , m_picture(services.picture ? std::move(services.picture) : &TramArt::image)
    , m_lights(services.lights ? std::move(services.lights) : &TramArt::lights)
    , m_drawPictures(std::move(services.drawPictures))
    , m_motion(std::make_unique<VehicleMotion>(VehicleMotion::Timing()))
    , m_scene(std::make_unique<OverlayScene>(m_clock))
{
    if (!m_drawPictures) {
        // Drawn on the global pool: the drawing layer's own fills run there
        // too, and a frame is never held up by a spawn.
        m_drawPictures = [this](std::function<void()> draw, std::function<void()> done) {
            const QPointer<OverlayController> self(this);
            QThreadPool::globalInstance()->start([draw = std::move(draw), done = std::move(done), self] {
                draw();
                // The application waits for the pool before it goes.
                if (QCoreApplication *app = QCoreApplication::instance()) {
                    QMetaObject::invokeMethod(app, [done, self] {
                        if (self)
                            done();
                    }, Qt::QueuedConnection);
                }
            });
        };
    }
    m_isDimmed = Settings::cinemaMode.value(m_defaults);
    m_showsVehicles = Settings::showsVehicles.value(m_defaults);
    // A stored index out of range must never pick a size that is not there.
    m_boardSize = BoardPlacement::clampedSizeIndex(Settings::boardSize.value(m_defaults));
    m_runsOnScreenEdge = Settings::runsOnScreenEdge.value(m_defaults);
    m_staysOnDesktop = Settings::boardOnDesktop.value(m_defaults);
    m_customBoardOrigin = BoardPlacement::storedOrigin(m_defaults);
    m_boardDisplayID = Settings::boardDisplay.read(m_defaults);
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
    if (m_boardVisible)
        m_window->present();
    watchScreens();
    m_clockTimer = m_clock.repeating(clockInterval, [this] { tick(); });
    connect(&m_probe, &DockProbe::changed, this, &OverlayController::tick);
    m_probe.start();
    m_pointer = m_makePointerWatch();
    startHoverWatch();
    tick();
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
    buildControls();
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
    const Step step(*m_desktopSnapshot);
    if (m_dragging)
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
    placeButtons(origin);
    // The vehicles stop by the board and stand on the dock.
    wakeFrames();
}

void OverlayController::tick()
{
    const Step step(*m_desktopSnapshot);
    const bool showing = m_probe.current().showing;
    if (showing != m_lastDockShowing) {
        m_lastDockShowing = showing;
        layout();
    } else if (dockMoved()) {
        layout();
    } else {
        const qint64 seconds = m_clock.now().toSecsSinceEpoch();
        if (seconds % relayoutEverySeconds != 0 || vehiclesOnScreen())
            updateBoard();
        else
            layout();
    }
    vehicleStep();
}

bool OverlayController::dockMoved() const
{
    if (m_isFullScreen || m_dragging || !m_geometry)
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
    const Step step(*m_desktopSnapshot);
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
        fadeOutRuns();
    }
    placeBoard(boardOrigin());
    tick();
}

void OverlayController::updateBoard()
{
    const BoardContent content = m_store.boardContent(m_clock.now());
    if (m_lastBoard && *m_lastBoard == content)
        return;
    m_lastBoard = content;
    if (!m_window)
        return;
    m_window->setAccessibleValue(BoardSpeech::stopSentence(m_store) + QLatin1Char(' ')
                                 + BoardSpeech::departuresText(m_store));
    m_window->setBoardPicture(m_render(content, boardZoom() * backingScale()), boardZoom());
}

bool OverlayController::vehiclesOnScreen() const
{
    return !m_runs.empty();
}

void OverlayController::setBoardVisible(bool visible)
{
    if (visible == m_boardVisible)
        return;
    m_boardVisible = visible;
    if (visible) {
        if (m_window)
            m_window->present();
        layout();
    } else {
        if (m_isFullScreen)
            toggleFullScreen();
        if (m_window)
            m_window->hide();
    }
    if (m_onBoardVisibilityChange)
        m_onBoardVisibilityChange();
}

void OverlayController::setBoardSize(int index)
{
    m_boardSize = BoardPlacement::clampedSizeIndex(index);
}

void OverlayController::setStaysOnDesktop(bool onDesktop)
{
    m_staysOnDesktop = onDesktop;
    Settings::boardOnDesktop.write(m_defaults, onDesktop);
    if (!m_isFullScreen && m_window)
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
    return {m_geometry, m_store.rowCount(), m_boardSize, m_isFullScreen, m_customBoardOrigin, isOnChosenDisplay()};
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
