#pragma once

#include "ScreenReaderStatus.h"

// A screen reader that runs when the test says so.
class FakeScreenReaderStatus final : public ScreenReaderStatus
{
public:
    explicit FakeScreenReaderStatus(bool running = false)
        : running(running)
    {
    }

    bool isRunning() const override { return running; }

    bool running;
};
