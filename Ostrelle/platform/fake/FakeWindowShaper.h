#pragma once

#include "WindowShaper.h"

#include <QList>

// Records what the window asked for; the compositor comes and goes as the
// test says. Shared state, so a test keeps a view after handing the shaper on.
class FakeWindowShaper final : public WindowShaper
{
public:
    struct State
    {
        bool compositor = true;
        std::optional<QRegion> input;    // none until set
        std::optional<QRegion> bounding; // none: unshaped
        std::optional<Level> level;
        int stackCalls = 0;
        bool hasKeyboard = false;
        std::optional<bool> skipsTaskbar;
        bool clicksFollowWindowRectangles = false;
    };

    explicit FakeWindowShaper(std::shared_ptr<State> state = std::make_shared<State>())
        : m_state(std::move(state))
    {
    }

    void setInputRegion(WId, const QRegion &region) override { m_state->input = region; }
    void setBoundingRegion(WId, const std::optional<QRegion> &region) override { m_state->bounding = region; }
    bool hasCompositor() const override { return m_state->compositor; }
    bool clicksFollowWindowRectangles() const override { return m_state->clicksFollowWindowRectangles; }
    void keepStacked(WId, Level level) override
    {
        m_state->level = level;
        ++m_state->stackCalls;
    }
    void takeKeyboard(WId) override { m_state->hasKeyboard = true; }
    void returnKeyboard(WId) override { m_state->hasKeyboard = false; }

    void setSkipsTaskbar(WId, bool skip) override { m_state->skipsTaskbar = skip; }

    const std::shared_ptr<State> &state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};
