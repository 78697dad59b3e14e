#include "FakePointerWatch.h"

void FakePointerWatch::State::move(QPoint to)
{
    position = to;
    // A copy: the callback may replace itself.
    if (const std::function<void()> call = onMove)
        call();
}

FakePointerWatch::FakePointerWatch(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

FakePointerWatch::~FakePointerWatch()
{
    m_state->onMove = {};
}
