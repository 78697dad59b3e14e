#pragma once

#include "BoardContent.h"
#include "BoardPlacement.h"
#include "Clock.h"
#include "Defaults.h"
#include "DockGeometry.h"
#include "GlintEmitter.h"
#include "HoverLayout.h"
#include "OverlayScene.h"
#include "PointerWatch.h"
#include "TramRun.h"
#include "VehicleCasting.h"
#include "VehicleMotion.h"
#include "VehicleTheme.h"
#include "WindowShaper.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include <array>
#include <list>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DepartureStore;
class DockProbe;
class OverlayWindow;
class QScreen;
struct Departure;

// The board at the dock: owns the board's window, keeps it on the board's
// screen at the dock (or where the user dragged it), redraws the board when
// what it shows changes and lays out again when the screens or the dock
// change. It runs the vehicles along the dock, shows the hover controls when
// the pointer comes near, dims, and turns the board into a full-screen
// station display. Main thread only.
class OverlayController : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    // What the controller works with besides the store and the dock probe
    // (both shared with the rest of the process); every part left empty is
    // the real one.
    struct Services
    {
        // Not owned; the probe's when absent. The same desktop the probe
        // samples: the screens are taken from the probe's last sample.
        const DesktopInfo *desktop = nullptr;
        Clock *clock = nullptr;                     // the system clock when absent
        std::optional<Defaults> defaults;           // the standard domain when absent
        std::function<std::unique_ptr<WindowShaper>()> makeShaper; // the platform's when empty
        std::function<QImage(const BoardContent &, double scale)> render; // the board renderer when empty
        // Where the pointer is and when it moves; the platform's when empty.
        std::function<std::unique_ptr<PointerWatch>()> makePointerWatch;
        // The vehicle pictures and light frames; the family table's when empty.
        std::function<QImage(QStringView family, const QString &line, const QString &headsign,
                             const std::optional<QString> &fleet, double doors, bool facingLeft, double scale,
                             std::optional<VehicleTheme> theme)>
            picture;
        std::function<QImage(QStringView family, VehicleTheme theme, int frame, bool facingLeft, double scale)> lights;
        // Runs `draw` (which may take a few frames' time) and hands its result
        // to `done` on the main thread. Empty: a worker of the global thread
        // pool. Tests run both at once.
        std::function<void(std::function<void()> draw, std::function<void()> done)> drawPictures;
    };

    // Reads the overlay's settings; no window until start().
    OverlayController(DepartureStore &store, DockProbe &probe, QObject *parent = nullptr);
    OverlayController(DepartureStore &store, DockProbe &probe, Services services, QObject *parent = nullptr);
    ~OverlayController() override;

    // Builds the window, lays it out, and starts the clock, the dock probe and
    // the screen watch; ticks once.
    void start();

    // The store changed: lay out again for new rows, place and redraw.
    void storeChanged();
    // One clock step: follow the dock, redraw when the content changed.
    void tick();
    // Re-measures the dock, puts the window on the board's screen and the
    // board at its place, and redraws it.
    void layout();

    bool boardVisible() const { return m_boardVisible; }
    // A change shows (and lays out) or hides the window, then tells
    // onBoardVisibilityChange; the current value changes nothing.
    void setBoardVisible(bool visible);

    // Placement.
    int boardSize() const { return m_boardSize; }
    // Clamped into the three sizes; the caller stores "boardSize" and lays out.
    void setBoardSize(int index);
    bool runsOnScreenEdge() const { return m_runsOnScreenEdge; }
    void setRunsOnScreenEdge(bool onEdge) { m_runsOnScreenEdge = onEdge; }
    bool staysOnDesktop() const { return m_staysOnDesktop; }
    // Stores "boardOnDesktop" and moves the window to that level.
    void setStaysOnDesktop(bool onDesktop);
    const std::optional<QPointF> &customBoardOrigin() const { return m_customBoardOrigin; }
    const std::optional<QString> &boardDisplayID() const { return m_boardDisplayID; }
    // Forgets the dragged position and puts the board back at the dock.
    void resetBoardPosition();

    QPointF boardOrigin() const;
    double boardZoom() const;
    bool isOnChosenDisplay() const;
    // The screen the board stands on; none without screens.
    std::optional<DesktopInfo::Screen> boardScreen() const;
    const std::optional<DockGeometry> &geometry() const { return m_geometry; }

    // Dimmed mode: the whole overlay at 40 % while the pointer is away.
    // Every assignment is stored ("cinemaMode").
    bool isDimmed() const { return m_isDimmed; }
    void setDimmed(bool dimmed);

    // The full-screen station display; nothing without a window, and entering
    // needs the board shown.
    bool isFullScreen() const { return m_isFullScreen; }
    void toggleFullScreen();

    // Vehicles. The shell stores "showsVehicles", fades the vehicles out when
    // turning them off, and ticks.
    bool showsVehicles() const { return m_showsVehicles; }
    void setShowsVehicles(bool shows) { m_showsVehicles = shows; }
    // Removes every vehicle, fading it out.
    void fadeOutRuns();

    // A test vehicle of `family`, or the next of the parade; decorated with
    // `theme`; with backsOut it is later sent back as delayed. Its journey
    // runs as of `due` (now when absent), so a spawn that fires late keeps
    // the moment it was planned for.
    void spawnTestTram(bool backsOut, const std::optional<QString> &family = {},
                       const std::optional<VehicleTheme> &theme = {}, const std::optional<QDateTime> &due = {});
    // A vehicle of a random family that comes at once and closes up on the
    // one in front.
    void sendEarlyVehicle();
    // Writes a PNG of the overlay with its controls showing; a failure writes
    // nothing.
    void snapshot(const QString &path);

    // The rotation of test vehicles.
    static const QStringList &parade();
    static bool isChristmasSeason(const QDateTime &now);

    // The window's pointer callbacks: y-up points in the window.
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p);
    void mouseUp(QPointF p);

    // The shell's callbacks: the board's buttons, and changes of visibility
    // and mode.
    void setOnChooseStop(Callback f) { m_onChooseStop = std::move(f); }
    void setOnSwitchPlatform(Callback f) { m_onSwitchPlatform = std::move(f); }
    void setOnOpenSettings(Callback f) { m_onOpenSettings = std::move(f); }
    void setOnBoardVisibilityChange(Callback f) { m_onBoardVisibilityChange = std::move(f); }
    void setOnModeChange(Callback f) { m_onModeChange = std::move(f); }

    // The window, once start() built it.
    OverlayWindow *window() const { return m_window.get(); }
    const std::optional<BoardContent> &lastBoard() const { return m_lastBoard; }

    // What the overlay shows now, for tests and the snapshot.
    OverlayScene &scene() { return *m_scene; }
    const std::vector<TramRun> &runs() const { return m_runs; }
    // Vehicles are on stage: moving, or resting until the timeline's next change.
    bool isAnimating() const { return m_animator != nullptr || m_frameRest != nullptr; }
    // The 60 Hz frames run (not resting).
    bool isDrawingFrames() const { return m_animator != nullptr; }
    bool isHoverWatching() const { return m_hoverTimer != nullptr; }
    const QString &hoveredRunID() const { return m_hoveredRunID; }
    OverlayScene::LayerID label() const { return m_label; }
    OverlayScene::LayerID glintLayer() const { return m_glintLayer; }
    OverlayScene::LayerID buttonLayer(HoverLayout::Button button) const;
    double stopX() const;
    double rootOpacity() const { return m_rootOpacity; }
    const VehicleMotion &motion() const { return *m_motion; }
    // Spawns whose pictures are still being drawn.
    int pendingSpawns() const;

private:
    struct PendingSpawn;
    struct SpawnRequest;
    void buildWindow();
    void placeBoard(QPointF origin);
    void updateBoard();
    bool dockMoved() const;
    bool vehiclesOnScreen() const;

    // Vehicles.
    void vehicleStep();
    void spawn(const Departure &departure, const QDateTime &time, const QDateTime &now);
    void requestSpawn(SpawnRequest request);
    void deliverSpawns();
    void addRun(PendingSpawn &spawn);
    void startAnimating();
    // Frames again at once when resting: what the vehicles stand on moved.
    void wakeFrames();
    // Stops the frames until the next instant anything on stage changes.
    void restUntilNextChange(const QDateTime &now);
    void frame();
    void removeRun(const TramRun &run);
    double vehicleScale() const;
    double groundY() const;
    double screenWidth() const;
    double vehicleRoom() const;
    VehicleCasting::Fits fitsRoom() const;

    // Delay signs, greying and glints.
    void configureSign(OverlayScene::LayerID layer, const QString &text, const QColor &colour, const QString &detail);
    void showDelay(const std::optional<VehicleMotion::DelayNotice> &notice, TramRun &run);
    void placeBadge(const TramRun &run, double x);
    const QList<QImage> &greyFrames(TramRun &run);
    void updateGlints(const TramRun *run, double seconds);

    // Hover controls and dimming.
    void buildControls();
    void placeButtons(QPointF boardOrigin);
    void startHoverWatch();
    void watchPointer();
    // In full screen: whether the hover checks could change anything now.
    bool hoverHasWork() const;
    void restHoverWatch();
    bool pointerIsNear() const;
    std::optional<QPointF> pointerInWindow() const;
    void hoverTick();
    void clearHoverLabel();
    void positionLabel();
    void updateDim(std::optional<bool> near);
    void updateDimButton();
    std::optional<HoverLayout::Button> buttonAt(QPointF p) const;
    void perform(HoverLayout::Button button);
    void setButtonsShowing(bool showing);
    QRectF boardFrame() const;
    bool anyRunVisible() const;

    // Full screen.
    class KeyMonitor;
    void rebuildSigns();
    void fadeRootOpacity(double target);
    void watchScreens();
    void screensChanged();
    void watchScreen(QScreen *screen);
    BoardPlacement::Inputs placementInputs() const;
    DockGeometry geometryOn(const DesktopInfo::Screen &screen) const;
    // The Qt screen showing a desktop screen, matched by output name.
    QScreen *qtScreen(const DesktopInfo::Screen &screen) const;
    QRect windowFrame(const DesktopInfo::Screen &screen) const;
    double backingScale() const;
    WindowShaper::Level level() const;

    // The desktop, read once per step (a tick, a layout, a store change):
    // each step asks for the screens several times, and every answer costs
    // round trips to the window system.
    class DesktopSnapshot;
    class Step;

    DepartureStore &m_store;
    DockProbe &m_probe;
    std::unique_ptr<DesktopSnapshot> m_desktopSnapshot;
    const DesktopInfo &m_desktop;
    Clock &m_clock;
    Defaults m_defaults;
    std::function<std::unique_ptr<WindowShaper>()> m_makeShaper;
    std::function<QImage(const BoardContent &, double)> m_render;
    std::function<std::unique_ptr<PointerWatch>()> m_makePointerWatch;
    decltype(Services::picture) m_picture;
    decltype(Services::lights) m_lights;
    decltype(Services::drawPictures) m_drawPictures;

    std::unique_ptr<VehicleMotion> m_motion;
    std::unique_ptr<OverlayScene> m_scene;
    std::unique_ptr<OverlayWindow> m_window;
    std::optional<DockGeometry> m_geometry;
    // Taken from the store at their first use.
    std::optional<QString> m_shownStopID;
    std::optional<int> m_shownRowCount;
    bool m_lastDockShowing = true;
    std::optional<BoardContent> m_lastBoard;
    std::unique_ptr<Clock::Timer> m_clockTimer;
    bool m_started = false;

    bool m_boardVisible = true;
    bool m_isDimmed;
    bool m_showsVehicles;
    bool m_isFullScreen = false;
    bool m_dimIgnoresPointer = false;
    double m_rootOpacity = 1;
    double m_rootTarget = 1;
    std::unique_ptr<Clock::Timer> m_rootFade;

    // Vehicles.
    std::vector<TramRun> m_runs;
    std::list<PendingSpawn> m_pending;
    quint64 m_spawnSerial = 0;
    std::unique_ptr<Clock::Timer> m_animator;
    // While every vehicle stands still: wakes the frames at the next change
    // the timeline announced (m_restUntil).
    std::unique_ptr<Clock::Timer> m_frameRest;
    std::optional<QDateTime> m_restUntil;
    int m_testIndex = 0;
    std::optional<QString> m_lastEarlyFamily;
    std::vector<std::unique_ptr<Clock::Timer>> m_sendBacks;
    OverlayScene::LayerID m_glintLayer = 0;
    std::optional<GlintEmitter> m_glints;
    std::optional<std::chrono::milliseconds> m_lastFrameAt;

    // Hover controls.
    OverlayScene::LayerID m_backdrop = 0;
    std::array<OverlayScene::LayerID, HoverLayout::buttonCount> m_buttons{};
    HoverLayout::ButtonPlaces m_buttonPlaces;
    double m_dimWidth = 0;
    double m_controlsScale = 0;
    OverlayScene::LayerID m_label = 0;
    QString m_hoveredRunID;
    std::optional<HoverLayout::Button> m_pressed;
    std::unique_ptr<PointerWatch> m_pointer;
    std::unique_ptr<Clock::Timer> m_hoverTimer;
    // The full-screen hover checks pause while the pointer rests.
    bool m_hoverResting = false;
    std::unique_ptr<Clock::Timer> m_nearnessTimer;
    QPointF m_lastMouse;
    std::chrono::milliseconds m_lastMouseMove{0};
    bool m_cursorHidden = false;
    std::unique_ptr<KeyMonitor> m_keyMonitor;

    bool m_dragging = false;
    QPointF m_dragOffset;
    bool m_dragMoved = false;
    std::optional<QPointF> m_customBoardOrigin;
    std::optional<QString> m_boardDisplayID;
    int m_boardSize;
    bool m_runsOnScreenEdge;
    bool m_staysOnDesktop;

    Callback m_onChooseStop;
    Callback m_onSwitchPlatform;
    Callback m_onOpenSettings;
    Callback m_onBoardVisibilityChange;
    Callback m_onModeChange;
};
