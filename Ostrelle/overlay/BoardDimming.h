#pragma once

#include "Clock.h"

#include <memory>

class OverlayBoard;

// Dimmed mode: the whole overlay fades to 40 % while the pointer is away
// from the board, and back when it comes near.
class BoardDimming
{
public:
    BoardDimming(Clock &clock, const OverlayBoard &board, bool dimmed);
    ~BoardDimming();
    BoardDimming(const BoardDimming &) = delete;
    BoardDimming &operator=(const BoardDimming &) = delete;

    bool isDimmed() const { return m_isDimmed; }
    // Switched on with the pointer on its button: dims at once, and stays
    // dim until the pointer has been away once.
    void setDimmed(bool dimmed);
    // Whether the pointer's nearness can change anything now.
    bool followsPointer() const { return m_isDimmed || m_opacity != 1 || m_target != 1; }
    // Fades towards the opacity for the mode and the pointer.
    void update(bool pointerNear);
    double opacity() const { return m_opacity; }

private:
    void fadeTo(double target);

    Clock &m_clock;
    const OverlayBoard &m_board;
    bool m_isDimmed;
    bool m_ignoresPointer = false;
    double m_opacity = 1;
    double m_target = 1;
    std::unique_ptr<Clock::Timer> m_fade;
};
