#pragma once

#include "ScreenReaderStatus.h"

// A screen reader that runs when the test says so.
class FakeScreenReaderStatus final : public ScreenReaderStatus
{
public:
    explicit FakeScreenReaderStatus(bool running = false)
        : m_running(running)
    {
    }

    bool isRunning() const override { return m_running; }

    // Reports a change as the desktop would.
    void setRunning(bool running)
    {
        if (running == m_running)
            return;
        m_running = running;
        Q_EMIT runningChanged(running);
    }

private:
    bool m_running;
};
