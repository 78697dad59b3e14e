/*
 * Moves one opacity between the dimmed and the full level. update() takes the goal from
 * HoverLayout for the mode and the pointer, and fadeTo() walks there on a repeating timer, handing
 * each value to the window while there is one.
 */
#include "BoardDimming.h"

#include "HoverLayout.h"
#include "OverlayBoard.h"
#include "OverlayWindow.h"

namespace {

constexpr std::chrono::milliseconds fadeStep{16};
constexpr double fadeSeconds = 0.25;

} // namespace

BoardDimming::BoardDimming(Clock &clock, const OverlayBoard &board, bool dimmed)
    : m_clock(clock)
    , m_board(board)
    , m_isDimmed(dimmed)
{
}

BoardDimming::~BoardDimming() = default;

void BoardDimming::setDimmed(bool dimmed)
{
    m_isDimmed = dimmed;
    m_ignoresPointer = dimmed;
}

void BoardDimming::update(bool pointerNear)
{
    if (!pointerNear)
        m_ignoresPointer = false;
    const double target = HoverLayout::dimmedOpacity(m_isDimmed, m_board.isFullScreen(), pointerNear, m_ignoresPointer);
    // Compared with the goal, not the current opacity, so repeated calls don't restart a running
    // fade.
    if (target != m_target)
        fadeTo(target);
}

void BoardDimming::fadeTo(double target)
{
    m_target = target;
    const double from = m_opacity;
    const std::chrono::milliseconds start = m_clock.monotonic();
    auto step = [this, from, target, start] {
        const double t = std::chrono::duration<double>(m_clock.monotonic() - start).count() / fadeSeconds;
        // From 1 to 0.4, 125 ms in gives t = 0.5 and 0.7.
        m_opacity = t >= 1 ? target : from + (target - from) * t;
        if (OverlayWindow *window = m_board.window())
            window->setRootOpacity(m_opacity);
        if (t >= 1)
            m_fade.reset();
    };
    m_fade = m_clock.repeating(fadeStep, step);
}
