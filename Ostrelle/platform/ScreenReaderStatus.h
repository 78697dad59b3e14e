#pragma once

class QObject;

// Whether the user runs a screen reader: spoken output is only for them.
class ScreenReaderStatus
{
public:
    virtual ~ScreenReaderStatus() = default;

    // The desktop's status on the session bus, owned by `owner` (which must
    // go before the bus connection does).
    static ScreenReaderStatus *createNative(QObject *owner);

    // As last reported by the desktop; false until it has answered.
    virtual bool isRunning() const = 0;
};
