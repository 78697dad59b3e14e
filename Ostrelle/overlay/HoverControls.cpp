/*
 * Follows the pointer over the board and turns its position into faded buttons, a label over the
 * hovered vehicle, a hidden cursor, clicks and board drags. build() makes the layers and must run
 * before anything that modifies them; place() lays them out, and start() hands over the pointer
 * source. watchPointer() decides whether the pointer is near and runs the fast timer, whose tick()
 * does the visible work, while watchNearness() keeps a slower timer for changes that no pointer
 * move announces. Mouse presses come in separately and leave through the hooks; the dragging flag
 * they set also steers the ticks.
 */
#include "HoverControls.h"

#include "BoardDimming.h"
#include "L.h"
#include "LEDSign.h"
#include "OverlayBoard.h"
#include "OverlayPictures.h"
#include "OverlayWindow.h"
#include "VehicleRuns.h"

#include <QPointer>

namespace {

using HoverLayout::Button;

// The slow check finds out whether the pointer is near; the fast one runs while it is.
constexpr std::chrono::milliseconds nearnessInterval{500};
constexpr std::chrono::milliseconds hoverInterval{50};
// Hover buttons and the label fade in and out.
constexpr double controlFadeSeconds = 0.25;
// In full screen the controls and the cursor go once the pointer rests.
constexpr std::chrono::milliseconds idleBeforeHiding{3000};
// The label floats over a rail vehicle's picture; taller in full screen.
constexpr double fullScreenPictureHeight = 118.932;
constexpr double labelGap = 2;

// The dim button has no symbol of its own: it carries text and is drawn by updateDimButton(), so
// place() doesn't ask for one.
OverlayPictures::Symbol symbolOf(Button button, bool fullScreen)
{
    switch (button) {
    case Button::dots:
        return OverlayPictures::Symbol::magnifyingGlass;
    case Button::full:
        return fullScreen ? OverlayPictures::Symbol::leaveFullScreen : OverlayPictures::Symbol::enterFullScreen;
    case Button::switchPlatform:
        return OverlayPictures::Symbol::switchPlatform;
    case Button::settings:
        return OverlayPictures::Symbol::gear;
    case Button::close:
    case Button::dim:
        break;
    }
    return OverlayPictures::Symbol::close;
}

// What a button asks for; the search button opens the stop picker.
Command commandOf(Button button)
{
    switch (button) {
    case Button::dots:
        return Command::chooseStop;
    case Button::full:
        return Command::fullScreen;
    case Button::switchPlatform:
        return Command::switchPlatform;
    case Button::settings:
        return Command::showSettings;
    case Button::close:
        return Command::closeBoard;
    case Button::dim:
        break;
    }
    return Command::toggleDim;
}

QString dimText()
{
    return L::pick(QStringLiteral("Ztlumit"), QStringLiteral("Dim"));
}

} // namespace

HoverControls::HoverControls(OverlayScene &scene, Clock &clock, const OverlayBoard &board, const VehicleRuns &runs,
                             BoardDimming &dimming)
    : m_scene(scene)
    , m_clock(clock)
    , m_board(board)
    , m_runs(runs)
    , m_dimming(dimming)
{
}

HoverControls::~HoverControls() = default;

// The backdrop lies behind the layers at z 0, the buttons at 11 and the label above them at 12.
// Buttons and label start transparent rather than hidden, so that showing them is just an opacity
// fade.
void HoverControls::build()
{
    // The round buttons' pictures come with the first placing, at the
    // screen's scale.
    OverlayScene::Layer backdrop;
    backdrop.fill = Qt::black;
    backdrop.z = -1;
    backdrop.hidden = true;
    m_backdrop = m_scene.add(backdrop);

    for (OverlayScene::LayerID &id : m_buttons) {
        OverlayScene::Layer layer;
        layer.bounds = QSizeF(HoverLayout::buttonSize, HoverLayout::buttonSize);
        layer.opacity = 0;
        layer.z = 11;
        id = m_scene.add(layer);
    }
    updateDimButton();

    OverlayScene::Layer label;
    label.anchor = QPointF(0.5, 0);
    label.opacity = 0;
    label.z = 12;
    m_label = m_scene.add(label);
}

void HoverControls::place(const HoverLayout::BoardFrame &board, bool canSwitchPlatform)
{
    const OverlayWindow *window = m_board.window();
    if (!window)
        return;
    const std::optional<DockGeometry> &geometry = m_board.geometry();
    const bool fullScreen = m_board.isFullScreen();
    const QSizeF screen = geometry ? geometry->screen.frame.size() : QSizeF(window->width(), window->height());
    // Kept to tell below whether anything moved.
    const HoverLayout::ButtonPlaces before = m_buttonPlaces;
    m_buttonPlaces = HoverLayout::placeButtons(board, fullScreen && geometry, screen, canSwitchPlatform);
    const double scale = m_board.backingScale();
    // Drawn again for a screen of another backing scale; the full-screen
    // button's symbol follows the mode.
    const bool rescaled = scale != m_controlsScale;
    m_controlsScale = scale;
    const bool modeFlipped = fullScreen != m_controlsFullScreen;
    m_controlsFullScreen = fullScreen;
    if (rescaled)
        updateDimButton();
    for (int i = 0; i < HoverLayout::buttonCount; ++i) {
        const auto button = Button(i);
        QImage icon;
        // A mode change alone redraws just the full-screen button. A new scale redraws the others
        // too, except the dim button, which updateDimButton() has done above. A null icon leaves
        // the layer's picture as it is.
        if ((button == Button::full && (modeFlipped || rescaled)) || (rescaled && button != Button::dim))
            icon = OverlayPictures::roundButton(symbolOf(button, fullScreen), scale);
        m_scene.modify(m_buttons[i], [&](OverlayScene::Layer &l) {
            l.position = m_buttonPlaces.origin[i];
            l.hidden = m_buttonPlaces.hidden[i];
            if (!icon.isNull())
                l.image = icon;
        });
    }
    m_scene.modify(m_backdrop, [window, fullScreen](OverlayScene::Layer &l) {
        l.bounds = QSizeF(window->width(), window->height());
        l.hidden = !fullScreen;
    });
    // The board and its buttons moved under a pointer that may stand still.
    if (m_buttonPlaces.origin != before.origin || m_buttonPlaces.hidden != before.hidden || modeFlipped)
        recheck();
}

// The width follows the text and so the language. It is stored because the hit test, the nearness
// check and the controls' area need it as well as the layer.
void HoverControls::updateDimButton()
{
    const QString text = dimText();
    m_dimWidth = OverlayPictures::dimButtonWidth(text);
    const QImage picture = OverlayPictures::dimButton(text, m_dimming.isDimmed(), m_board.backingScale());
    m_scene.modify(m_buttons[size_t(Button::dim)], [&](OverlayScene::Layer &l) {
        l.bounds = QSizeF(m_dimWidth, HoverLayout::buttonSize);
        l.image = picture;
    });
}

bool HoverControls::anyRunVisible() const
{
    for (const TramRun &run : m_runs.runs()) {
        if (!m_scene.layer(run.layer).hidden)
            return true;
    }
    return false;
}

std::optional<HoverLayout::Button> HoverControls::buttonAt(QPointF p) const
{
    return HoverLayout::buttonAt(m_buttonPlaces, m_dimWidth, p);
}

void HoverControls::start(std::unique_ptr<PointerWatch> pointer)
{
    m_pointer = std::move(pointer);
    m_pointer->setOnMove([this] { watchPointer(); });
    watchNearness();
    watchPointer();
}

// The slow timer runs when the pointer source doesn't report moves, or while there are vehicles,
// since one can drive under a pointer that stands still. It checks its own need after each round
// and stops once neither holds.
void HoverControls::watchNearness()
{
    if (!m_pointer)
        return;
    const bool needed = !m_pointer->reportsMoves() || !m_runs.runs().empty();
    if (!needed) {
        m_nearnessTimer.reset();
    } else if (!m_nearnessTimer) {
        m_nearnessTimer = m_clock.repeating(nearnessInterval, [this] {
            watchPointer();
            watchNearness();
        });
    }
}

void HoverControls::recheck()
{
    if (m_pointer)
        watchPointer();
}

std::optional<QPoint> HoverControls::pointerPosition() const
{
    return m_pointer ? m_pointer->position() : std::nullopt;
}

std::optional<QPointF> HoverControls::pointerInWindow() const
{
    const OverlayWindow *window = m_board.window();
    if (!window || !m_pointer)
        return std::nullopt;
    const std::optional<QPoint> global = m_pointer->position();
    if (!global)
        return std::nullopt;
    // With the window at (100, 700) and 200 high, a pointer at (150, 850) becomes x = 50 and y =
    // 200 - 150 = 50.
    const QRect frame = window->geometry();
    // Top-down global position to the window's y-up points.
    return QPointF(global->x() - frame.x(), frame.height() - (global->y() - frame.y()));
}

bool HoverControls::pointerIsNear() const
{
    const OverlayWindow *window = m_board.window();
    if (!window || !m_board.isVisible())
        return false;
    // These count as near even when the position is unknown. A window that still accepts the mouse
    // must keep being checked, or no tick would come to give the mouse back to what lies beneath.
    if (m_board.isFullScreen() || m_dragging || window->acceptsMouse())
        return true;
    const std::optional<QPointF> m = pointerInWindow();
    if (!m)
        return false;
    const std::optional<DockGeometry> &geometry = m_board.geometry();
    return HoverLayout::isNear(*m, m_board.frame(), m_buttonPlaces, m_dimWidth, anyRunVisible(), window->width(),
                               geometry ? std::optional(geometry->groundY) : std::nullopt);
}

// Starts or stops the fast timer to match the pointer's nearness. It may be called at any time,
// also from the timers themselves: with the timer already running and the pointer still near, it
// only updates the dimming.
void HoverControls::watchPointer()
{
    const bool near = pointerIsNear();
    if (m_dimming.followsPointer())
        m_dimming.update(near);
    // Resting belongs to full screen; left set, it could keep the checks from starting on the
    // normal board.
    if (!m_board.isFullScreen())
        m_hoverResting = false;
    if (near) {
        // A rested watch stays stopped until there is something new to see.
        if (m_hoverResting && !hasWork())
            return;
        m_hoverResting = false;
        if (!m_hoverTimer) {
            m_hoverTimer = m_clock.repeating(hoverInterval, [this] {
                tick();
                watchPointer();
                rest();
            });
            // Answers at once instead of one interval later.
            tick();
        }
    } else if (m_hoverTimer) {
        // No further tick will come, so one last one applies the pointer's departure to the
        // controls and the label.
        m_hoverTimer.reset();
        tick();
    }
}

bool HoverControls::hasWork() const
{
    // A cursor still visible counts as work, because ticks must go on until the idle time has run
    // out and hidden it. A hovered vehicle counts because its label has to follow it or fade.
    if (!m_runs.runs().empty() || !m_hoveredRunID.isEmpty() || m_dragging || !m_cursorHidden)
        return true;
    // Compares with the position the last tick saw. An unknown position is no work.
    const std::optional<QPointF> m = pointerInWindow();
    return m && *m != m_lastMouse;
}

void HoverControls::rest()
{
    // The station display always counts the pointer as near: once it rests,
    // the cursor is hidden, the controls have been told to fade and no
    // vehicle can pass under it, every check would find the same. A move
    // or a new vehicle starts the checks again.
    if (!m_board.isFullScreen() || !m_hoverTimer || hasWork())
        return;
    m_hoverTimer.reset();
    m_hoverResting = true;
}

void HoverControls::vehicleAdded()
{
    watchNearness();
    // A resting watch follows the new vehicle.
    if (m_hoverResting)
        watchPointer();
}

void HoverControls::setButtonsShowing(bool showing)
{
    const double target = showing ? 1 : 0;
    for (const OverlayScene::LayerID id : m_buttons) {
        // Compared with the opacity a fade is heading for, so that a tick every 50 ms doesn't
        // restart a fade already under way.
        if (m_scene.targetOpacity(id) != target)
            m_scene.animateOpacity(id, target, controlFadeSeconds);
    }
}

// One check of everything that depends on the pointer: which clicks the window takes, the cursor,
// the buttons and then the label. Without a window or dock geometry nothing is touched.
void HoverControls::tick()
{
    OverlayWindow *window = m_board.window();
    const std::optional<DockGeometry> &geometry = m_board.geometry();
    if (!window || !geometry)
        return;
    const std::optional<QPointF> m = pointerInWindow();
    const bool fullScreen = m_board.isFullScreen();
    if (!m && !fullScreen && !m_dragging) {
        // Where the window system no longer shows it to us (on a Wayland
        // window, beside the pieces under XWayland): gone from the board.
        window->setAcceptsMouse(false);
        setButtonsShowing(false);
        clearLabel();
        return;
    }
    // In full screen or during a drag, a position missing for a moment changes nothing.
    if (!m)
        return;
    // The buttons and the mouse area stay as they were until the drag ends, so the window goes on
    // taking the mouse.
    if (m_dragging) {
        clearLabel();
        return;
    }
    bool showing = false;
    if (m_board.isVisible()) {
        const QRectF area = HoverLayout::controlsArea(m_board.frame(), m_buttonPlaces, m_dimWidth, 4, 6);
        const bool inside = area.contains(*m);
        showing = inside;
        // Only where the controls are: a click beside them goes through even
        // before the next check notices the pointer left.
        if (fullScreen)
            window->setAcceptsMouse(true);
        else
            window->setAcceptsMouse(inside, area, inside ? m_board.panelFrames() : QList<QRectF>());
    } else {
        // With the board out of sight, clicks pass through unless the display is full screen.
        window->setAcceptsMouse(fullScreen);
    }
    const std::chrono::milliseconds now = m_clock.monotonic();
    // A move restarts the idle time and brings the cursor back. The stored position is also what
    // hasWork() compares with.
    if (*m != m_lastMouse) {
        m_lastMouse = *m;
        m_lastMouseMove = now;
        if (m_cursorHidden) {
            m_cursorHidden = false;
            window->setCursorHidden(false);
        }
    }
    if (fullScreen) {
        // The station display shows its controls while the pointer moves.
        showing = m_board.isVisible();
        // With the last move at 10000 ms, a tick at 13000 still shows the controls and one at
        // 13050 hides them.
        if (now - m_lastMouseMove > idleBeforeHiding) {
            if (!m_cursorHidden) {
                m_cursorHidden = true;
                window->setCursorHidden(true);
            }
            showing = false;
        }
    }
    setButtonsShowing(showing);

    // The label over the vehicle under the pointer.
    const double s = m_runs.vehicleScale();
    const double base = fullScreen ? 2 : geometry->groundY;
    for (const TramRun &run : m_runs.runs()) {
        const OverlayScene::Layer layer = m_scene.layer(run.layer);
        if (layer.hidden)
            continue;
        if (!HoverLayout::vehicleHoverRect(layer.position.x(), run.length, s, base).contains(*m))
            continue;
        // The sign is drawn only when the pointer reaches another vehicle, but placed on each
        // tick, as the vehicle moves. Where two overlap, the first in the list wins.
        if (m_hoveredRunID != run.id)
            showLabel(run, controlFadeSeconds);
        positionLabel();
        return;
    }
    clearLabel();
}

// positionLabel() has to follow, since it centres the label by the width of its layer.
void HoverControls::showLabel(const TramRun &run, double fadeSeconds)
{
    m_hoveredRunID = run.id;
    m_board.drawSign(m_scene, m_label, run.title, LEDSign::amber(), run.detail);
    m_scene.animateOpacity(m_label, 1, fadeSeconds);
}

void HoverControls::clearLabel()
{
    // The empty ID marks a label already on its way out, so later ticks don't start the fade
    // again.
    if (!m_hoveredRunID.isEmpty()) {
        m_hoveredRunID.clear();
        m_scene.animateOpacity(m_label, 0, controlFadeSeconds);
    }
    positionLabel();
}

void HoverControls::vehicleRemoved(const QString &id)
{
    if (m_hoveredRunID == id)
        dropLabel();
}

// Without a fade, as the vehicle the label would hang over is going away.
void HoverControls::dropLabel()
{
    m_hoveredRunID.clear();
    m_scene.animateOpacity(m_label, 0, 0);
}

void HoverControls::positionLabel()
{
    const OverlayWindow *window = m_board.window();
    const std::optional<DockGeometry> &geometry = m_board.geometry();
    if (m_hoveredRunID.isEmpty() || !geometry || !window)
        return;
    const TramRun *run = nullptr;
    for (const TramRun &r : m_runs.runs()) {
        if (r.id == m_hoveredRunID)
            run = &r;
    }
    if (!run)
        return;
    const bool fullScreen = m_board.isFullScreen();
    const double zoom = fullScreen ? 1.5 : 1;
    const double width = m_scene.layer(m_label).bounds.width();
    const double x =
        HoverLayout::signCentreX(m_scene.layer(run->layer).position.x(), width, fullScreen, window->width());
    // A badge lifts the label by its own height plus 4: one 10 high adds 14 normally and 10 * 1.5
    // + 4 = 19 in full screen.
    const double badge = run->badge ? m_scene.layer(*run->badge).bounds.height() * zoom + 4 : 0;
    const double base = fullScreen ? 2 : geometry->groundY;
    const double picture = fullScreen ? fullScreenPictureHeight : HoverLayout::railPictureHeight;
    // In full screen without a badge this puts the label at y = 2 + 118.932 + 2 = 122.932.
    const QPointF at(x, base + picture + labelGap + badge);
    m_scene.modify(m_label, [at](OverlayScene::Layer &l) { l.position = at; });
}

void HoverControls::modeChanged()
{
    const bool fullScreen = m_board.isFullScreen();
    m_scene.modify(m_backdrop, [fullScreen](OverlayScene::Layer &l) { l.hidden = !fullScreen; });
    // The cursor is given back here, because otherwise it would stay hidden until the next pointer
    // move.
    if (!fullScreen && m_cursorHidden) {
        m_cursorHidden = false;
        if (OverlayWindow *window = m_board.window())
            window->setCursorHidden(false);
    }
    // A drag under way is abandoned without calling the drop hook; later drag events are then
    // ignored.
    m_dragging = false;
}

// Draws the current label's sign again from the run's title and detail, without starting a fade.
void HoverControls::redrawLabel()
{
    for (const TramRun &run : m_runs.runs()) {
        if (run.id == m_hoveredRunID)
            m_board.drawSign(m_scene, m_label, run.title, LEDSign::amber(), run.detail);
    }
}

// Fade times of 0 make the controls complete at once. A label already showing is kept; otherwise
// the first visible vehicle gets one.
void HoverControls::revealForSnapshot()
{
    for (const OverlayScene::LayerID button : m_buttons)
        m_scene.animateOpacity(button, 1, 0);
    if (!m_hoveredRunID.isEmpty())
        return;
    for (const TramRun &run : m_runs.runs()) {
        if (!m_scene.layer(run.layer).hidden) {
            showLabel(run, 0);
            positionLabel();
            break;
        }
    }
}

void HoverControls::mouseDown(QPointF p)
{
    // A button takes the press before the board does, so a drag never starts on one. In full
    // screen the board can't be dragged at all.
    m_pressed = buttonAt(p);
    if (m_pressed || m_board.isFullScreen())
        return;
    const QRectF frame = m_board.frame();
    if (frame.contains(p)) {
        m_dragging = true;
        m_dragMoved = false;
        // The grip point within the board: a press at (230, 35) on a frame whose origin is (200,
        // 20) gives (30, 15). The drag hook gets it with each move, so the board can keep its
        // place under the pointer.
        m_dragOffset = p - frame.topLeft();
    }
}

void HoverControls::mouseDragged(QPointF p)
{
    if (!m_dragging || !m_board.geometry())
        return;
    m_dragMoved = true;
    if (m_hooks.dragBoard)
        m_hooks.dragBoard(p, m_dragOffset);
}

void HoverControls::mouseUp(QPointF p)
{
    // Cleared before the hook runs, so the press is over whatever the command does. It counts as a
    // click only if the release is on the same button.
    const std::optional<Button> pressed = m_pressed;
    m_pressed.reset();
    if (pressed && buttonAt(p) == pressed && m_hooks.clicked)
        m_hooks.clicked(commandOf(*pressed));
    if (!m_dragging)
        return;
    m_dragging = false;
    // A press on the board without a move is not a drop.
    if (m_dragMoved && m_hooks.dropBoard)
        m_hooks.dropBoard();
}
