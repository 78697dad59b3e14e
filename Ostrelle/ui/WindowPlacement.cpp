/*
 * Works out where a window goes on its screen, counting the frame that the window manager adds.
 * Placement grows the window's size by its frame margins, real or assumed, and fits the result
 * into the work area. Without a screen the work area is empty, and the window is left where it is.
 * An override kept in a function-local static takes the place of the screen's free area while it
 * is set.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

std::optional<QRect> &workAreaOverride()
{
    static std::optional<QRect> area;
    return area;
}

// Before the window manager has framed a window its frame is unknown: this
// is taller than the title bars of the common window managers, so a window
// sized by it fits once framed.
constexpr QMargins unframed{4, 40, 4, 4};

} // namespace

QRect workArea(const QWidget &window)
{
    if (workAreaOverride())
        return *workAreaOverride();
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

std::optional<QMargins> knownFrameMargins(const QWidget &window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    // Equal rectangles are read as not framed yet, so a window that never gets a frame is also
    // measured with the assumed margins.
    if (!window.testAttribute(Qt::WA_WState_Created) || inner == outer)
        return std::nullopt;
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QMargins frameMargins(const QWidget &window)
{
    return knownFrameMargins(window).value_or(unframed);
}

QSize largestContent(const QWidget &window)
{
    const QMargins frame = frameMargins(window);
    const QRect area = workArea(window);
    // In a work area of 1920 by 1040 with the assumed margins this gives 1912 by 996. A frame
    // larger than the area gives 0, not a negative size.
    return {std::max(0, area.width() - frame.left() - frame.right()),
            std::max(0, area.height() - frame.top() - frame.bottom())};
}

QPoint centredIn(QSize frame, const QRect &area)
{
    // With an area 1000 wide starting at 0, a frame of 600 lands at x = 200. A frame of 1200 gives
    // -100, which min lowers to -200 and the outer max raises to 0, so the near edge wins.
    const int x = area.left() + (area.width() - frame.width()) / 2;
    const int y = area.top() + (area.height() - frame.height()) / 2;
    // Too large: the title bar and the leading edge stay reachable.
    return {std::max(area.left(), std::min(x, area.right() + 1 - frame.width())),
            std::max(area.top(), std::min(y, area.bottom() + 1 - frame.height()))};
}

namespace {

QSize frameSize(const QWidget &window)
{
    return window.size().grownBy(frameMargins(window));
}

} // namespace

void centre(QWidget &window)
{
    const QRect area = workArea(window);
    // For a top-level window, move sets the corner of the frame, not of the content, so the result
    // can be passed on directly.
    if (!area.isEmpty())
        window.move(centredIn(frameSize(window), area));
}

void keepInside(QWidget &window)
{
    const QRect area = workArea(window);
    const QRect outer(window.pos(), frameSize(window));
    if (area.isEmpty() || area.contains(outer))
        return;
    // Each axis moves only as far as it must: in an area 1000 wide from 0, a frame 300 wide at x =
    // 900 goes to 700, while a y that already fits is kept.
    window.move(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())),
                std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
}

void setWorkAreaForTesting(std::optional<QRect> area)
{
    workAreaOverride() = area;
}

} // namespace WindowPlacement
