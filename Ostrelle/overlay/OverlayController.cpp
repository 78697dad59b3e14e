#include "OverlayController.h"

#include "BoardRenderer.h"
#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "DockProbe.h"
#include "OverlayWindow.h"
#include "SafePng.h"
#include "Settings.h"
#include "TramArt.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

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
    , m_desktopSnapshot(std::make_unique<DesktopSnapshot>(services.desktop ? *services.desktop : probe.desktop(), probe))
    , m_desktop(*m_desktopSnapshot)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_defaults(services.defaults ? std::move(*services.defaults) : Defaults::standard())
    , m_makeShaper(services.makeShaper ? std::move(services.makeShaper) : &WindowShaper::createNative)
    , m_render(services.render ? std::move(services.render) : &BoardRenderer::image)
    , m_makePointerWatch(services.makePointerWatch ? std::move(services.makePointerWatch)
                                                   : &PointerWatch::createNative)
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
    m_boardSize = BoardPlacement::clampedSizeIndex(Settings::boardSize.value(m_defaults));
    m_runsOnScreenEdge = Settings::runsOnScreenEdge.value(m_defaults);
    m_staysOnDesktop = Settings::boardOnDesktop.value(m_defaults);
    m_customBoardOrigin = BoardPlacement::storedOrigin(m_defaults);
    m_boardDisplayID = Settings::boardDisplay.read(m_defaults);

    m_runs = std::make_unique<VehicleRuns>(*m_scene, m_clock, m_store, *m_boardView, std::move(painters),
                                           Settings::showsVehicles.value(m_defaults));
    m_dimming = std::make_unique<BoardDimming>(m_clock, *m_boardView, Settings::cinemaMode.value(m_defaults));
    m_fullScreen = std::make_unique<FullScreenBoard>(m_store, *this, [this] { toggleFullScreen(); });
    m_hover = std::make_unique<HoverControls>(*m_scene, m_clock, *m_boardView, *m_runs, *m_dimming);
    m_tests = std::make_unique<TestVehicles>(*m_runs, m_store, m_clock);

    HoverControls *hover = m_hover.get();
    TestVehicles *tests = m_tests.get();
    VehicleRuns::Hooks runHooks;
    runHooks.backsOut = [tests](const QString &id) { tests->planSendBack(id); };
    runHooks.added = [hover] { hover->vehicleAdded(); };
    runHooks.framed = [hover] { hover->positionLabel(); };
    runHooks.removed = [hover](const QString &id) { hover->vehicleRemoved(id); };
    runHooks.cleared = [hover] { hover->dropLabel(); };
    m_runs->setHooks(std::move(runHooks));

    HoverControls::Hooks hoverHooks;
    hoverHooks.clicked = [this](HoverLayout::Button button) { perform(button); };
    hoverHooks.dragBoard = [this](QPointF p, QPointF grab) { dragBoard(p, grab); };
    hoverHooks.dropBoard = [this] { dropBoard(); };
    m_hover->setHooks(std::move(hoverHooks));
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
    m_hover->start(m_makePointerWatch());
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
    m_lastBoard = content;
    if (!m_window)
        return;
    m_window->setAccessibleValue(BoardSpeech::stopSentence(m_store) + QLatin1Char(' ')
                                 + BoardSpeech::departuresText(m_store));
    m_window->setBoardPicture(m_render(content, boardZoom() * backingScale()), boardZoom());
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

void OverlayController::perform(HoverLayout::Button button)
{
    using HoverLayout::Button;
    switch (button) {
    case Button::dots:
        if (isFullScreen())
            toggleFullScreen();
        if (m_onChooseStop)
            m_onChooseStop();
        break;
    case Button::full:
        toggleFullScreen();
        break;
    case Button::switchPlatform:
        if (m_onSwitchPlatform)
            m_onSwitchPlatform();
        break;
    case Button::settings:
        if (m_onOpenSettings)
            m_onOpenSettings();
        break;
    case Button::close:
        setBoardVisible(false);
        break;
    case Button::cinema:
        setDimmed(!isDimmed());
        break;
    }
}

void OverlayController::setDimmed(bool dimmed)
{
    Settings::cinemaMode.write(m_defaults, dimmed);
    m_dimming->setDimmed(dimmed);
    m_hover->updateDimButton();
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
    else if (m_boardVisible)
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
    m_dimming->update(m_hover->pointerIsNear());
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

void OverlayController::snapshot(const QString &path)
{
    m_hover->tick();
    if (!m_window || m_window->width() <= 0)
        return;
    // In place of the desktop, outside full screen.
    const std::optional<QColor> background =
        isFullScreen() ? std::nullopt : std::optional(QColor::fromRgbF(0.2f, 0.28f, 0.36f));
    m_hover->revealForSnapshot();
    const QImage picture = m_window->snapshot(backingScale(), background);
    if (picture.isNull())
        return;
    // All or nothing over a file; a device or pipe (/dev/stdout) is written, never replaced.
    SafeFile::writePng(path, picture);
}
