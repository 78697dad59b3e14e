// The hover controls around the board, the pointer watch that shows them,
// dimming, dragging the board, and the full-screen station display.

#include "OverlayController.h"
#include "OverlayControllerPrivate.h"

#include "BoardPlacement.h"
#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "FullScreenKeys.h"
#include "L.h"
#include "LEDSign.h"
#include "OverlayPictures.h"
#include "OverlayWindow.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace {

using HoverLayout::Button;

// The slow check runs for as long as the hover watch does; the 50 ms one starts when the pointer
// is near and stops when it leaves or rests, so an idle board costs two checks a second.
constexpr std::chrono::milliseconds nearnessInterval{500};
constexpr std::chrono::milliseconds hoverInterval{50};
constexpr std::chrono::milliseconds fadeStep{16};
// Hover buttons and the label fade in and out.
constexpr double controlFadeSeconds = 0.25;
constexpr double dimFadeSeconds = 0.25;
// In full screen the controls and the cursor go once the pointer rests.
constexpr std::chrono::milliseconds idleBeforeHiding{3000};
// The label floats over a rail vehicle's picture; taller in full screen.
constexpr double fullScreenPictureHeight = 118.932;
constexpr double labelGap = 2;

// The caller leaves out Button::cinema, whose picture is a text button drawn by updateDimButton();
// its case here just keeps the switch complete and shares the final return with close.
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
    case Button::cinema:
        break;
    }
    return OverlayPictures::Symbol::close;
}

QString dimText()
{
    return L::pick(QStringLiteral("Ztlumit"), QStringLiteral("Dim"));
}

} // namespace

// Filters the events of the whole application, so the keys work whichever object has the focus.
// toggleFullScreen() creates the monitor on entering and destroys it on leaving, which bounds the
// time in which keys are taken.
OverlayController::KeyMonitor::KeyMonitor(OverlayController *controller)
    : m_controller(controller)
{
    QCoreApplication::instance()->installEventFilter(this);
}

OverlayController::KeyMonitor::~KeyMonitor()
{
    // The application object may already be gone when the controller is destroyed late in
    // shutdown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Answering true swallows the key press, false lets it travel on. The work itself is queued to the
// controller's event loop instead of done here: leaving full screen destroys this very monitor,
// which must not happen while its filter is still running.
bool OverlayController::KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    using FullScreenKeys::Key;
    const QPointer<OverlayController> c(m_controller);
    // The keypad keys are the screen reader's; without one they are
    // left to whoever else wants them.
    const bool reader = BoardSpeech::screenReaderRunning();
    switch (FullScreenKeys::physicalKey(*key)) {
    case Key::escape:
        QMetaObject::invokeMethod(m_controller, [c] {
            // The mode is asked again when the queued call runs: two quick presses of Escape can
            // both be queued before the first is handled, and the second would otherwise enter
            // full screen again.
            if (c && c->isFullScreen())
                c->toggleFullScreen();
        }, Qt::QueuedConnection);
        return true;
    case Key::keypad1:
        if (!reader)
            return false;
        [[fallthrough]];
    case Key::digit1:
        QMetaObject::invokeMethod(m_controller, [c] {
            if (c)
                BoardSpeech::say(BoardSpeech::stopSentence(c->m_store), false);
        }, Qt::QueuedConnection);
        return true;
    case Key::keypad6:
        if (!reader)
            return false;
        [[fallthrough]];
    case Key::digit6:
        QMetaObject::invokeMethod(m_controller, [c] {
            if (c)
                BoardSpeech::say(BoardSpeech::departuresText(c->m_store), false);
        }, Qt::QueuedConnection);
        return true;
    case Key::other:
        break;
    }
    return false;
}


// Creates the layers once, invisible and unplaced; placeButtons() and positionLabel() give them
// their places later and must not run before it, as they modify the layers by the ids stored here.
// The z values put the backdrop behind everything at 0 and above, and the label (12) over the
// buttons (11).
void OverlayController::buildControls()
{
    const double scale = backingScale();
    m_controlsScale = scale;
    OverlayScene::Layer backdrop;
    backdrop.fill = Qt::black;
    backdrop.z = -1;
    backdrop.hidden = true;
    m_backdrop = m_scene->add(backdrop);

    for (int i = 0; i < HoverLayout::buttonCount; ++i) {
        // The loop index is the enum's value, and buttonLayer() and updateDimButton() index
        // m_buttons the same way, so the Button values have to run from 0 to buttonCount - 1
        // without gaps.
        const auto button = Button(i);
        OverlayScene::Layer layer;
        layer.bounds = QSizeF(HoverLayout::buttonSize, HoverLayout::buttonSize);
        layer.opacity = 0;
        layer.z = 11;
        if (button != Button::cinema)
            layer.image = OverlayPictures::roundButton(symbolOf(button, m_isFullScreen), scale);
        m_buttons[i] = m_scene->add(layer);
    }
    // Comes after the loop because it fills in the picture and width of the dim button's layer,
    // which must exist by then.
    updateDimButton();

    OverlayScene::Layer label;
    // Anchored at the middle of its bottom edge, so positionLabel() can give the centre x and the
    // height at which the sign stands.
    label.anchor = QPointF(0.5, 0);
    label.opacity = 0;
    label.z = 12;
    m_label = m_scene->add(label);
}

OverlayScene::LayerID OverlayController::buttonLayer(Button button) const
{
    return m_buttons[size_t(button)];
}

// Places the buttons around a board at `origin` and keeps the result in m_buttonPlaces, which
// buttonAt(), pointerIsNear() and hoverTick() test the pointer against. It has to run again
// whenever the board, the mode or the screen changes, or clicks would be matched against the old
// places.
void OverlayController::placeButtons(QPointF origin)
{
    if (!m_window)
        return;
    HoverLayout::BoardFrame board{origin, boardZoom(), BoardPlacement::naturalHeight(m_store.rowCount())};
    // Before the dock has been measured the window's own size stands in for the screen's, and the
    // buttons take their ordinary places even in full screen.
    const QSizeF screen = m_geometry ? m_geometry->screen.frame.size() : QSizeF(m_window->width(), m_window->height());
    m_buttonPlaces = HoverLayout::placeButtons(board, m_isFullScreen && m_geometry, screen,
                                               m_store.nextSibling().has_value());
    const double scale = backingScale();
    // Drawn again for a screen of another backing scale; the full-screen
    // button's symbol follows the mode.
    const bool rescaled = scale != m_controlsScale;
    m_controlsScale = scale;
    if (rescaled)
        updateDimButton();
    for (int i = 0; i < HoverLayout::buttonCount; ++i) {
        const auto button = Button(i);
        QImage icon;
        // An icon left null keeps the picture the layer already has, so a plain move of the board
        // redraws the full-screen button and no other.
        if (button == Button::full || (rescaled && button != Button::cinema))
            icon = OverlayPictures::roundButton(symbolOf(button, m_isFullScreen), scale);
        m_scene->modify(m_buttons[i], [&](OverlayScene::Layer &l) {
            l.position = m_buttonPlaces.origin[i];
            l.hidden = m_buttonPlaces.hidden[i];
            if (!icon.isNull())
                l.image = icon;
        });
    }
    m_scene->modify(m_backdrop, [this](OverlayScene::Layer &l) {
        l.bounds = QSizeF(m_window->width(), m_window->height());
        l.hidden = !m_isFullScreen;
    });
}

// The width follows the text, which differs by language, so it is measured here and kept in
// m_dimWidth. Hit tests use that same width; picture, bounds and m_dimWidth therefore have to
// change together.
void OverlayController::updateDimButton()
{
    const QString text = dimText();
    m_dimWidth = OverlayPictures::dimButtonWidth(text);
    const QImage picture = OverlayPictures::dimButton(text, m_isDimmed, backingScale());
    m_scene->modify(m_buttons[size_t(Button::cinema)], [&](OverlayScene::Layer &l) {
        l.bounds = QSizeF(m_dimWidth, HoverLayout::buttonSize);
        l.image = picture;
    });
}

QRectF OverlayController::boardFrame() const
{
    // With a window, the board's rectangle is the one the window really holds; before that it is
    // worked out from the placement settings.
    if (m_window)
        return m_window->boardRect();
    return QRectF(boardOrigin(), BoardPlacement::boardSize(placementInputs()));
}

bool OverlayController::anyRunVisible() const
{
    for (const TramRun &run : m_runs) {
        if (!m_scene->layer(run.layer).hidden)
            return true;
    }
    return false;
}

std::optional<HoverLayout::Button> OverlayController::buttonAt(QPointF p) const
{
    return HoverLayout::buttonAt(m_buttonPlaces, m_dimWidth, p);
}

// Needs m_pointer to be set. Moves are reported as they happen, while the repeating check also
// notices changes around a still pointer, such as a vehicle arriving near it. The last call
// settles the state at once instead of after the first interval.
void OverlayController::startHoverWatch()
{
    const QPointer<OverlayController> self(this);
    m_pointer->setOnMove([self] {
        if (self)
            self->watchPointer();
    });
    m_nearnessTimer = m_clock.repeating(nearnessInterval, [this] { watchPointer(); });
    watchPointer();
}

// Empty without a window, without a pointer watch, or when the platform can't tell the position;
// callers then treat the pointer as away or leave things as they are.
std::optional<QPointF> OverlayController::pointerInWindow() const
{
    if (!m_window || !m_pointer)
        return std::nullopt;
    const std::optional<QPoint> global = m_pointer->position();
    if (!global)
        return std::nullopt;
    const QRect frame = m_window->geometry();
    // Top-down global position to the window's y-up points.
    return QPointF(global->x() - frame.x(), frame.height() - (global->y() - frame.y()));
}

bool OverlayController::pointerIsNear() const
{
    if (!m_window || !m_boardVisible)
        return false;
    // A window that still accepts the mouse counts as near, so the fast checks go on until
    // hoverTick() has seen the pointer leave the controls and switched that off.
    if (m_isFullScreen || m_dragging || m_window->acceptsMouse())
        return true;
    const std::optional<QPointF> m = pointerInWindow();
    if (!m)
        return false;
    return HoverLayout::isNear(*m, boardFrame(), m_buttonPlaces, m_dimWidth, anyRunVisible(), m_window->width(),
                               m_geometry ? std::optional(m_geometry->groundY) : std::nullopt);
}

// Decides between slow and fast checking. Coming near starts the 50 ms timer with a first
// hoverTick() at once; going away stops it with one last hoverTick(), so that the controls fade
// and the window gives the mouse back.
void OverlayController::watchPointer()
{
    const bool near = pointerIsNear();
    // Skipped once dimming is off and the opacity has both reached 1 and is heading nowhere else;
    // while a fade back to 1 is under way the check goes on.
    if (m_isDimmed || m_rootOpacity != 1 || m_rootTarget != 1)
        updateDim(near);
    if (!m_isFullScreen)
        m_hoverResting = false;
    if (near) {
        if (m_hoverResting && !hoverHasWork())
            return;
        m_hoverResting = false;
        if (!m_hoverTimer) {
            m_hoverTimer = m_clock.repeating(hoverInterval, [this] {
                // hoverTick() goes first since it updates whether the window accepts the mouse,
                // which watchPointer() then reads through pointerIsNear().
                hoverTick();
                watchPointer();
                restHoverWatch();
            });
            hoverTick();
        }
    } else if (m_hoverTimer) {
        m_hoverTimer.reset();
        hoverTick();
    }
}

bool OverlayController::hoverHasWork() const
{
    // A cursor still showing counts as work: the checks have to go on until hoverTick() has
    // counted out the idle time and hidden it.
    if (!m_runs.empty() || !m_hoveredRunID.isEmpty() || m_dragging || !m_cursorHidden)
        return true;
    const std::optional<QPointF> m = pointerInWindow();
    return m && *m != m_lastMouse;
}

void OverlayController::restHoverWatch()
{
    // The station display always counts the pointer as near: once it rests,
    // the cursor is hidden, the controls have been told to fade and no
    // vehicle can pass under it, every check would find the same. A move
    // or a new vehicle starts the checks again.
    if (!m_isFullScreen || !m_hoverTimer || hoverHasWork())
        return;
    m_hoverTimer.reset();
    // Without this flag the next slow check would find the pointer near and start the timer again.
    m_hoverResting = true;
}

void OverlayController::setButtonsShowing(bool showing)
{
    const double target = showing ? 1 : 0;
    for (const OverlayScene::LayerID id : m_buttons) {
        // Compares with the opacity the layer is heading for, not the current one; otherwise each
        // 50 ms check would restart a fade that is still running.
        if (m_scene->targetOpacity(id) != target)
            m_scene->animateOpacity(id, target, controlFadeSeconds);
    }
}

// One check of what lies under the pointer: whether the window takes the mouse, whether the
// controls and the cursor show, and which vehicle carries the label. An unknown pointer position
// changes nothing, and during a drag the buttons and the mouse setting stay as they are.
void OverlayController::hoverTick()
{
    if (!m_window || !m_geometry)
        return;
    const std::optional<QPointF> m = pointerInWindow();
    if (!m)
        return;
    if (m_dragging) {
        clearHoverLabel();
        return;
    }
    bool showing = false;
    if (m_boardVisible) {
        const QRectF area = HoverLayout::controlsArea(boardFrame(), m_buttonPlaces, m_dimWidth, 4, 6);
        const bool inside = area.contains(*m);
        showing = inside;
        // Outside full screen the window takes the mouse just while the pointer is over the board
        // and its controls.
        m_window->setAcceptsMouse(inside || m_isFullScreen);
    } else {
        m_window->setAcceptsMouse(m_isFullScreen);
    }
    const std::chrono::milliseconds now = m_clock.monotonic();
    if (*m != m_lastMouse) {
        m_lastMouse = *m;
        m_lastMouseMove = now;
        if (m_cursorHidden) {
            m_cursorHidden = false;
            m_window->setCursorHidden(false);
        }
    }
    if (m_isFullScreen) {
        // The station display shows its controls while the pointer moves.
        showing = m_boardVisible;
        // The limit must be exceeded: at exactly 3000 ms the controls still show, and the next
        // check hides them. This overrides the area test above, so a pointer resting on a button
        // hides it too.
        if (now - m_lastMouseMove > idleBeforeHiding) {
            if (!m_cursorHidden) {
                m_cursorHidden = true;
                m_window->setCursorHidden(true);
            }
            showing = false;
        }
    }
    setButtonsShowing(showing);

    // The label over the vehicle under the pointer.
    const double s = vehicleScale();
    // positionLabel() uses the same base line; the two must agree, or the label would stand apart
    // from the area that brings it up.
    const double base = m_isFullScreen ? 2 : m_geometry->groundY;
    for (const TramRun &run : m_runs) {
        const OverlayScene::Layer layer = m_scene->layer(run.layer);
        if (layer.hidden)
            continue;
        if (!HoverLayout::vehicleHoverRect(layer.position.x(), run.length, s, base).contains(*m))
            continue;
        // The sign is drawn and faded in when the vehicle changes; its position is updated on
        // every check, because the vehicle moves under a still pointer. Where vehicles overlap,
        // the first in m_runs gets the label.
        if (m_hoveredRunID != run.id) {
            m_hoveredRunID = run.id;
            configureSign(m_label, run.title, LEDSign::amber(), run.detail);
            m_scene->animateOpacity(m_label, 1, controlFadeSeconds);
        }
        positionLabel();
        return;
    }
    clearHoverLabel();
}

// Just the opacity changes, so the label keeps its text and its place while it fades.
void OverlayController::clearHoverLabel()
{
    if (!m_hoveredRunID.isEmpty()) {
        m_hoveredRunID.clear();
        m_scene->animateOpacity(m_label, 0, controlFadeSeconds);
    }
    positionLabel();
}

void OverlayController::positionLabel()
{
    if (m_hoveredRunID.isEmpty() || !m_geometry || !m_window)
        return;
    const TramRun *run = nullptr;
    for (const TramRun &r : m_runs) {
        if (r.id == m_hoveredRunID)
            run = &r;
    }
    if (!run)
        return;
    const double zoom = m_isFullScreen ? 1.5 : 1;
    // The width comes from the sign as last drawn, so configureSign() has to run before this.
    const double width = m_scene->layer(m_label).bounds.width();
    const double x = HoverLayout::signCentreX(m_scene->layer(run->layer).position.x(), width, m_isFullScreen,
                                              m_window->width());
    // A delay badge pushes the label up by its scaled height plus 4. In full screen a badge 20
    // high adds 20 * 1.5 + 4 = 34, which puts the label at 2 + 118.932 + 2 + 34 = 156.932.
    const double badge = run->badge ? m_scene->layer(*run->badge).bounds.height() * zoom + 4 : 0;
    const double base = m_isFullScreen ? 2 : m_geometry->groundY;
    const double picture = m_isFullScreen ? fullScreenPictureHeight : HoverLayout::railPictureHeight;
    const QPointF at(x, base + picture + labelGap + badge);
    m_scene->modify(m_label, [at](OverlayScene::Layer &l) { l.position = at; });
}

void OverlayController::setDimmed(bool dimmed)
{
    m_isDimmed = dimmed;
    Settings::cinemaMode.write(m_defaults, dimmed);
    // Switched on with the pointer on the button: dim at once, and stay dim
    // until the pointer has been away once.
    m_dimIgnoresPointer = dimmed;
    updateDimButton();
    if (m_onModeChange)
        m_onModeChange();
    updateDim(std::nullopt);
}

// `near` saves a second measurement when the caller has just made one; when empty it is measured
// here. The first check that finds the pointer away ends the period in which it is ignored, and
// from then on coming near counts again.
void OverlayController::updateDim(std::optional<bool> near)
{
    const bool isNear = near.value_or(pointerIsNear());
    if (!isNear)
        m_dimIgnoresPointer = false;
    const double target = HoverLayout::dimmedOpacity(m_isDimmed, m_isFullScreen, isNear, m_dimIgnoresPointer);
    // Compared with the target, not the current opacity, so that repeated checks don't restart a
    // running fade.
    if (target != m_rootTarget)
        fadeRootOpacity(target);
}

// Starts from the opacity of the moment, so a fade turned round halfway doesn't jump. Progress
// follows the clock and not the number of steps: from 1 to 0.4, 125 ms in, t is 0.5 and the
// opacity 0.7, however many steps came late.
void OverlayController::fadeRootOpacity(double target)
{
    m_rootTarget = target;
    const double from = m_rootOpacity;
    const std::chrono::milliseconds start = m_clock.monotonic();
    auto step = [this, from, target, start] {
        const double t =
            std::chrono::duration<double>(m_clock.monotonic() - start).count() / dimFadeSeconds;
        // The last step sets the target itself, not a computed value near it; watchPointer()
        // compares the opacity with 1 exactly.
        m_rootOpacity = t >= 1 ? target : from + (target - from) * t;
        if (m_window)
            m_window->setRootOpacity(m_rootOpacity);
        if (t >= 1)
            m_rootFade.reset();
    };
    m_rootFade = m_clock.repeating(fadeStep, step);
}

// A button wins over the board beneath it and starts no drag; it is remembered until mouseUp(). In
// full screen the board can't be dragged.
void OverlayController::mouseDown(QPointF p)
{
    m_pressed = buttonAt(p);
    if (m_pressed || m_isFullScreen)
        return;
    if (boardFrame().contains(p)) {
        m_dragging = true;
        m_dragMoved = false;
        // Keeps the distance from the board's origin to the grabbed point, so the board doesn't
        // jump to the pointer at the first move.
        m_dragOffset = p - boardFrame().topLeft();
    }
}

void OverlayController::mouseDragged(QPointF p)
{
    if (!m_dragging || !m_geometry)
        return;
    QPointF q = p;
    if (const std::optional<QPoint> global = m_pointer ? m_pointer->position() : std::nullopt) {
        const QScreen *primary = QGuiApplication::primaryScreen();
        const QRectF primaryFrame = primary ? QRectF(primary->geometry()) : QRectF();
        // fromTopDown() flips rectangles, so the point travels as one of zero size; the result is
        // in the same y-up desktop coordinates as the screens' frames.
        const QPointF m = DesktopInfo::fromTopDown(QRectF(QPointF(*global), QSizeF(0, 0)), primaryFrame).topLeft();
        if (!m_geometry->screen.frame.contains(m)) {
            // Dragged onto another screen: the window follows the pointer.
            for (const DesktopInfo::Screen &screen : m_desktop.screens()) {
                if (screen.frame.contains(m) && m_window) {
                    m_geometry = geometryOn(screen);
                    m_window->setScreenFrame(windowFrame(screen));
                    // From here on the position is relative to the new screen: a pointer at (2000,
                    // 300) on a screen starting at (1920, 0) becomes (80, 300). The geometry was
                    // replaced first because the snapping below needs the new screen's ground
                    // line. Between screens nothing matches, and the board stays on the one it
                    // had.
                    q = m - screen.frame.topLeft();
                    break;
                }
            }
        }
    }
    const double y = BoardPlacement::snappedY(q.y() - m_dragOffset.y(), m_geometry->groundY);
    m_customBoardOrigin = QPointF(q.x() - m_dragOffset.x(), y);
    m_dragMoved = true;
    placeBoard(boardOrigin());
}

void OverlayController::mouseUp(QPointF p)
{
    const std::optional<Button> pressed = m_pressed;
    m_pressed.reset();
    // A button acts when it is released where it was pressed; sliding off before letting go
    // cancels it.
    if (pressed && buttonAt(p) == pressed)
        perform(*pressed);
    if (!m_dragging)
        return;
    m_dragging = false;
    // A click on the board without movement stores nothing, so the board isn't pinned to a custom
    // place by accident.
    if (!m_dragMoved || !m_customBoardOrigin || !m_geometry) {
        return;
    }
    Settings::boardX.write(m_defaults, m_customBoardOrigin->x());
    Settings::boardY.write(m_defaults, m_customBoardOrigin->y());
    const std::optional<DesktopInfo::Screen> dock = DockGeometry::dockScreen(m_desktop.screens());
    const std::optional<quint32> dockID = dock ? dock->displayID : std::nullopt;
    // On the dock's own screen no display is kept and the stored one is removed; on another screen
    // its persistent ID is stored. The position written above is relative to whichever screen this
    // names.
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

void OverlayController::perform(Button button)
{
    switch (button) {
    case Button::dots:
        // Leaves full screen first, so the callback runs with the window back at its ordinary
        // level.
        if (m_isFullScreen)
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
        setDimmed(!m_isDimmed);
        break;
    }
}

void OverlayController::toggleFullScreen()
{
    if (!m_window)
        return;
    // Entering with the board hidden would leave keys swallowed by a window
    // nobody sees; leaving always works.
    if (!m_isFullScreen && !m_boardVisible)
        return;
    // The mode changes before anything else because the level, the vehicle scale, the layout and
    // the buttons' places are all worked out from it.
    m_isFullScreen = !m_isFullScreen;
    m_scene->modify(m_backdrop, [this](OverlayScene::Layer &l) { l.hidden = !m_isFullScreen; });
    m_window->setLevel(m_isFullScreen ? WindowShaper::Level::fullScreen : level());
    if (m_isFullScreen) {
        m_window->setAcceptsMouse(true);
        m_window->activate();
        m_keyMonitor = std::make_unique<KeyMonitor>(this);
    } else {
        m_keyMonitor.reset();
        // Has to be undone here: hoverTick() shows the cursor again when the pointer moves, and
        // leaving by a key involves no move.
        if (m_cursorHidden) {
            m_cursorHidden = false;
            m_window->setCursorHidden(false);
        }
    }
    // Running vehicles keep their pictures, scaled to the new size.
    const double s = vehicleScale();
    // The layer's scale is the wanted size over the size the picture was drawn at: drawn at 1 and
    // wanted at 1.5 gives 1.5, drawn at 1.5 and wanted at 1 gives about 0.67. The lights are
    // scaled alike so they stay on the vehicle.
    for (const TramRun &run : m_runs) {
        for (const std::optional<OverlayScene::LayerID> &id : {std::optional(run.layer), run.lightsLayer})
            if (id)
                m_scene->modify(*id, [&](OverlayScene::Layer &l) { l.scale = s / run.drawnScale; });
    }
    // A drag under way ends here without being stored, as mouseUp() stops at the cleared flag.
    m_dragging = false;
    // layout() comes first, since the frame and the pointer checks after it read the geometry it
    // measures.
    layout();
    rebuildSigns();
    frame();
    watchPointer();
    updateDim(std::nullopt);
    if (m_onModeChange)
        m_onModeChange();
}

void OverlayController::rebuildSigns()
{
    // Signs are rendered for one scale; a mode change draws them anew.
    for (TramRun &run : m_runs) {
        // A badge is drawn again from the notice kept with the run; without a notice it keeps its
        // picture. The label is shared by the vehicles, so it is drawn for the hovered one alone.
        if (run.badge && run.badgeNotice) {
            const auto notice = *run.badgeNotice;
            configureSign(*run.badge,
                          OverlayPictures::delayText(notice.kind == VehicleMotion::DelayNotice::Kind::slipped,
                                                     notice.minutes),
                          OverlayPictures::delayRed(), QString());
        }
        if (run.id == m_hoveredRunID)
            configureSign(m_label, run.title, LEDSign::amber(), run.detail);
    }
}
