#pragma once

#include "Clock.h"
#include "Command.h"
#include "HoverLayout.h"
#include "OverlayScene.h"
#include "PointerWatch.h"

#include <QPointF>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BoardDimming;
class OverlayBoard;
class VehicleRuns;
struct TramRun;

// The controls that show when the pointer comes near the board: the buttons
// around it, the label over the vehicle under the pointer, the pointer watch
// that drives them (and the dimming), and pressing and dragging the board.
// In full screen the controls and the cursor go once the pointer rests.
class HoverControls
{
public:
    struct Hooks
    {
        // A button was pressed and released on it: what it asks for.
        std::function<void(Command)> clicked;
        // The board, held at `grab` from its top-left corner, follows the
        // pointer to `p` (window points, y up).
        std::function<void(QPointF p, QPointF grab)> dragBoard;
        // A drag that moved the board ended.
        std::function<void()> dropBoard;
    };

    HoverControls(OverlayScene &scene, Clock &clock, const OverlayBoard &board, const VehicleRuns &runs,
                  BoardDimming &dimming);
    ~HoverControls();
    HoverControls(const HoverControls &) = delete;
    HoverControls &operator=(const HoverControls &) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Adds the controls' layers to the scene, hidden; the round buttons'
    // pictures come with place().
    void build();
    // Places the buttons around the board; the switch button only where
    // there is another platform to switch to.
    void place(const HoverLayout::BoardFrame &board, bool canSwitchPlatform);
    // Watches `pointer` from now on.
    void start(std::unique_ptr<PointerWatch> pointer);

    // Top-down global position; none without a watch or a pointer.
    std::optional<QPoint> pointerPosition() const;
    bool pointerIsNear() const;
    // Starts or stops the hover checks as the pointer comes and goes.
    void watchPointer();
    // Something besides the pointer changed what is near it (the dimmed
    // mode); nothing before start().
    void recheck();
    // One hover check: buttons, cursor and label follow the pointer.
    void tick();

    // What the vehicles tell.
    void vehicleAdded();
    void positionLabel();
    void vehicleRemoved(const QString &id);
    void dropLabel();

    // The full-screen mode changed: the backdrop follows it, the cursor
    // shows again, and a drag ends.
    void modeChanged();
    // The label is drawn for one scale: a mode change draws it anew.
    void redrawLabel();
    void updateDimButton();
    // Every button shown and a vehicle labelled, at once, for a picture.
    void revealForSnapshot();

    // The window's pointer callbacks: y-up points in the window.
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p);
    void mouseUp(QPointF p);
    bool isDragging() const { return m_dragging; }

    bool isWatching() const { return m_hoverTimer != nullptr; }
    const QString &hoveredRunID() const { return m_hoveredRunID; }
    OverlayScene::LayerID label() const { return m_label; }
    OverlayScene::LayerID buttonLayer(HoverLayout::Button button) const { return m_buttons[size_t(button)]; }

private:
    // In full screen: whether the hover checks could change anything now.
    bool hasWork() const;
    void rest();
    std::optional<QPointF> pointerInWindow() const;
    void clearLabel();
    void showLabel(const TramRun &run, double fadeSeconds);
    std::optional<HoverLayout::Button> buttonAt(QPointF p) const;
    void setButtonsShowing(bool showing);
    bool anyRunVisible() const;

    OverlayScene &m_scene;
    Clock &m_clock;
    const OverlayBoard &m_board;
    const VehicleRuns &m_runs;
    BoardDimming &m_dimming;
    Hooks m_hooks;

    OverlayScene::LayerID m_backdrop = 0;
    std::array<OverlayScene::LayerID, HoverLayout::buttonCount> m_buttons{};
    HoverLayout::ButtonPlaces m_buttonPlaces;
    double m_dimWidth = 0;
    double m_controlsScale = 0;
    bool m_controlsFullScreen = false;
    OverlayScene::LayerID m_label = 0;
    QString m_hoveredRunID;
    std::optional<HoverLayout::Button> m_pressed;
    std::unique_ptr<PointerWatch> m_pointer;
    std::unique_ptr<Clock::Timer> m_hoverTimer;
    // The full-screen hover checks pause while the pointer rests.
    bool m_hoverResting = false;
    // The periodic nearness check: always for a watch that reports no
    // moves, else only while vehicles, which pass under a still pointer,
    // are on stage.
    std::unique_ptr<Clock::Timer> m_nearnessTimer;
    void watchNearness();
    QPointF m_lastMouse;
    std::chrono::milliseconds m_lastMouseMove{0};
    bool m_cursorHidden = false;

    bool m_dragging = false;
    QPointF m_dragOffset;
    bool m_dragMoved = false;
};
