#pragma once

// Whether the user runs a screen reader: spoken output is only for them.
class ScreenReaderStatus
{
public:
    virtual ~ScreenReaderStatus() = default;

    // As last reported by the desktop; false until it has answered.
    virtual bool isRunning() const = 0;
};
