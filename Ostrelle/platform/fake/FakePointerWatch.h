#pragma once

#include "PointerWatch.h"

// A pointer the test moves by hand. The state is shared, so a test keeps
// moving the pointer after handing the watch on.
class FakePointerWatch final : public PointerWatch
{
public:
    struct State
    {
        std::optional<QPoint> position;
        // As set through the watch; cleared when the watch goes, so a late
        // move() cannot reach its former owner.
        std::function<void()> onMove;
        // Off: the owner checks periodically, as for a watch told no moves.
        bool reportsMoves = false;

        // Sets the position and reports the move at once.
        void move(QPoint to);
    };

    explicit FakePointerWatch(std::shared_ptr<State> state = std::make_shared<State>());
    ~FakePointerWatch() override;
    FakePointerWatch(const FakePointerWatch &) = delete;
    FakePointerWatch &operator=(const FakePointerWatch &) = delete;

    std::optional<QPoint> position() const override { return m_state->position; }
    void setOnMove(std::function<void()> onMove) override { m_state->onMove = std::move(onMove); }
    bool reportsMoves() const override { return m_state->reportsMoves; }

    // Moves without a report, as a pointer seen only by the periodic check.
    void setPosition(std::optional<QPoint> position) { m_state->position = position; }
    void move(QPoint to) { m_state->move(to); }

    const std::shared_ptr<State> &state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};
