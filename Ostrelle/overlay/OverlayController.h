#pragma once

#include "BoardContent.h"
#include "BoardPlacement.h"
#include "Clock.h"
#include "Defaults.h"
#include "DockGeometry.h"
#include "WindowShaper.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DepartureStore;
class DockProbe;
class OverlayWindow;
class QScreen;

// The board at the dock: owns the board's window, keeps it on the board's
// screen at the dock (or where the user dragged it), redraws the board when
// what it shows changes and lays out again when the screens or the dock
// change. Main thread only.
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
        const DesktopInfo *desktop = nullptr;       // not owned; the probe's when absent
        Clock *clock = nullptr;                     // the system clock when absent
        std::optional<Defaults> defaults;           // the standard domain when absent
        std::function<std::unique_ptr<WindowShaper>()> makeShaper; // the platform's when empty
        std::function<QImage(const BoardContent &, double scale)> render; // the board renderer when empty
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

    // Modes kept for the shell and the settings window.
    bool isDimmed() const { return m_isDimmed; }
    bool isFullScreen() const { return m_isFullScreen; }
    bool showsVehicles() const { return m_showsVehicles; }
    void setShowsVehicles(bool shows) { m_showsVehicles = shows; }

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

private:
    void buildWindow();
    void placeBoard(QPointF origin);
    void updateBoard();
    bool dockMoved() const;
    void fadeOutRuns();
    bool vehiclesOnScreen() const;
    void watchScreens();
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
    bool m_dragging = false;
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
