#pragma once

#include "BoardContent.h"
#include "BoardDimming.h"
#include "BoardPlacement.h"
#include "Clock.h"
#include "Command.h"
#include "Defaults.h"
#include "DesktopSnapshot.h"
#include "DockGeometry.h"
#include "FullScreenBoard.h"
#include "GlintEmitter.h"
#include "HoverControls.h"
#include "HoverLayout.h"
#include "OverlayBoard.h"
#include "OverlayScene.h"
#include "PointerWatch.h"
#include "SpawnQueue.h"
#include "TestVehicles.h"
#include "TramRun.h"
#include "VehicleCasting.h"
#include "VehicleMotion.h"
#include "VehicleRuns.h"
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

class BoardSpeech;
class DepartureStore;
class DockProbe;
class OverlayWindow;
class QScreen;
struct Departure;

// The board at the dock: owns the board's window, keeps it on the board's
// screen at the dock (or where the user dragged it), redraws the board when
// what it shows changes and lays out again when the screens or the dock
// change. The vehicles (VehicleRuns), the hover controls (HoverControls),
// dimming (BoardDimming), the full-screen station display (FullScreenBoard)
// and the test vehicles (TestVehicles) are parts it creates and wires.
// Main thread only.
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
        Clock *clock = nullptr;                                           // the system clock when absent
        std::optional<Defaults> defaults;                                 // the standard domain when absent
        std::function<std::unique_ptr<WindowShaper>()> makeShaper;        // the platform's when empty
        std::function<QImage(const BoardContent &, double scale)> render; // the board renderer when empty
        // Where the pointer is and when it moves; the platform's when empty.
        std::function<std::unique_ptr<PointerWatch>()> makePointerWatch;
        // The vehicle pictures and light frames; the family table's when empty.
        SpawnQueue::Picture picture;
        SpawnQueue::Lights lights;
        // Runs `draw` (which may take a few frames' time) and hands its result
        // to `done` on the main thread. Empty: a worker of the global thread
        // pool. Tests run both at once.
        SpawnQueue::DrawPictures drawPictures;
        // The spoken board of the full-screen keys; not owned. A silent one of
        // the controller's own (no screen reader) when absent.
        BoardSpeech *speech = nullptr;
    };

    // Reads the overlay's settings; no window until start().
    OverlayController(DepartureStore &store, DockProbe &probe, QObject *parent = nullptr);
    OverlayController(DepartureStore &store, DockProbe &probe, Services services, QObject *parent = nullptr);
    ~OverlayController() override;

    // Builds the window, lays it out, and starts the clock, the dock probe and
    // the screen watch; ticks once.
    void start();
    // Keeps the window off screen for good (set before start()): the board is
    // laid out and drawn for its snapshot only, as another process shows it.
    void setOffScreen(bool offScreen) { m_offScreen = offScreen; }

    // The store changed (connected at construction): lay out again for new
    // rows, place and redraw.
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
    bool isDimmed() const { return m_dimming->isDimmed(); }
    void setDimmed(bool dimmed);

    // The full-screen station display; nothing without a window, and entering
    // needs the board shown.
    bool isFullScreen() const { return m_fullScreen->isActive(); }
    void toggleFullScreen();

    // Vehicles. The shell stores "showsVehicles", fades the vehicles out when
    // turning them off, and ticks.
    bool showsVehicles() const { return m_runs->showsVehicles(); }
    void setShowsVehicles(bool shows) { m_runs->setShowsVehicles(shows); }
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
    // nothing and answers false.
    bool snapshot(const QString &path);

    // The rotation of test vehicles.
    static const QStringList &parade();
    static bool isChristmasSeason(const QDateTime &now);

    // The window's pointer callbacks: y-up points in the window.
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p);
    void mouseUp(QPointF p);

    // Performs the commands that are the board's own (full screen, showing
    // and hiding the board, dimming); false for any other.
    bool perform(Command command);

    // The shell's callbacks: the board's buttons, and changes of visibility
    // and mode. The buttons' commands go to the shell's dispatcher; until
    // one is set, the board performs its own and drops the rest.
    void setOnCommand(std::function<void(Command)> f) { m_onCommand = std::move(f); }
    void setOnBoardVisibilityChange(Callback f) { m_onBoardVisibilityChange = std::move(f); }
    void setOnModeChange(Callback f) { m_onModeChange = std::move(f); }

    // Runs `then` once the board's window has painted for the first time
    // (at once, from the event loop, when start() showed no window), so
    // that what the board does not need comes after its first frame.
    void afterFirstPaint(Callback then);

    // The window, once start() built it.
    OverlayWindow *window() const { return m_window.get(); }
    const std::optional<BoardContent> &lastBoard() const { return m_lastBoard; }

    // What the overlay shows now, for tests and the snapshot.
    OverlayScene &scene() { return *m_scene; }
    const std::vector<TramRun> &runs() const { return m_runs->runs(); }
    qsizetype vehiclePictureBytes() const { return m_runs->pictureBytes(); }
    // Vehicles are on stage: moving, or resting until the timeline's next change.
    bool isAnimating() const { return m_runs->isAnimating(); }
    // The 60 Hz frames run (not resting).
    bool isDrawingFrames() const { return m_runs->isDrawingFrames(); }
    bool isHoverWatching() const { return m_hover->isWatching(); }
    const QString &hoveredRunID() const { return m_hover->hoveredRunID(); }
    OverlayScene::LayerID label() const { return m_hover->label(); }
    OverlayScene::LayerID glintLayer() const { return m_runs->glintLayer(); }
    OverlayScene::LayerID buttonLayer(HoverLayout::Button button) const { return m_hover->buttonLayer(button); }
    double stopX() const { return m_runs->stopX(); }
    double rootOpacity() const { return m_dimming->opacity(); }
    const VehicleMotion &motion() const { return m_runs->motion(); }
    // Spawns whose pictures are still being drawn.
    int pendingSpawns() const { return m_runs->pendingSpawns(); }
    // Vehicles not yet at their stop, drawn or being drawn.
    int waitingVehicles() const { return m_runs->waitingVehicles(); }
    qsizetype waitingBytes() const { return m_runs->waitingBytes(); }

Q_SIGNALS:
    // The size changed, through whichever window changed it.
    void boardSizeChanged(int index);

private:
    // The board as the parts see it.
    class BoardView;
    void firstPaintDone();
    void buildWindow();
    void placeBoard(QPointF origin);
    void updateBoard();
    bool dockMoved() const;
    // The clock ticks only when a tick can change something.
    void armClock();
    std::chrono::milliseconds nextTickIn() const;
    // Moves the board with the pointer, onto another screen too; stores
    // where it was dropped.
    void dragBoard(QPointF p, QPointF grab);
    void dropBoard();
    void buttonClicked(Command command);
    void watchScreens();
    void screensChanged();
    void watchScreen(QScreen *screen);
    BoardPlacement::Inputs placementInputs() const;
    DockGeometry geometryOn(const DesktopInfo::Screen &screen) const;
    // The Qt screen showing a desktop screen, matched by output name.
    QScreen *qtScreen(const DesktopInfo::Screen &screen) const;
    QRect windowFrame(const DesktopInfo::Screen &screen) const;
    QRectF boardFrame() const;
    QList<QRectF> panelFrames() const;
    double backingScale() const;
    WindowShaper::Level level() const;

    DepartureStore &m_store;
    DockProbe &m_probe;
    std::unique_ptr<DesktopSnapshot> m_desktopSnapshot;
    const DesktopInfo &m_desktop;
    Clock &m_clock;
    Defaults m_defaults;
    std::function<std::unique_ptr<WindowShaper>()> m_makeShaper;
    std::function<QImage(const BoardContent &, double)> m_render;
    std::function<std::unique_ptr<PointerWatch>()> m_makePointerWatch;
    std::unique_ptr<BoardSpeech> m_ownSpeech;
    BoardSpeech &m_speech;

    std::unique_ptr<OverlayScene> m_scene;
    std::unique_ptr<OverlayWindow> m_window;
    std::optional<DockGeometry> m_geometry;
    // Taken from the store at their first use.
    std::optional<QString> m_shownStopID;
    std::optional<int> m_shownRowCount;
    bool m_lastDockShowing = true;
    std::optional<BoardContent> m_lastBoard;
    // What the board picture shows, at which zoom and scale.
    std::optional<BoardContent> m_shownBoard;
    double m_shownZoom = 0;
    double m_shownScale = 0;
    // Waiting for the window's first paint.
    std::vector<Callback> m_afterFirstPaint;
    bool m_firstPaintDone = false;
    std::unique_ptr<Clock::Timer> m_firstPaintTimer;
    std::unique_ptr<Clock::Timer> m_clockTimer;
    bool m_started = false;
    bool m_offScreen = false;

    bool m_boardVisible = true;
    std::optional<QPointF> m_customBoardOrigin;
    std::optional<QString> m_boardDisplayID;
    int m_boardSize;
    bool m_runsOnScreenEdge;
    bool m_staysOnDesktop;

    // The parts, each working on the board through m_boardView; declared
    // after what they use, so they go first.
    std::unique_ptr<BoardView> m_boardView;
    std::unique_ptr<VehicleRuns> m_runs;
    std::unique_ptr<BoardDimming> m_dimming;
    std::unique_ptr<FullScreenBoard> m_fullScreen;
    std::unique_ptr<HoverControls> m_hover;
    std::unique_ptr<TestVehicles> m_tests;

    std::function<void(Command)> m_onCommand;
    Callback m_onBoardVisibilityChange;
    Callback m_onModeChange;
};
