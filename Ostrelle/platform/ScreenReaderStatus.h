#pragma once

#include <QObject>

#include <memory>

// Whether the user runs a screen reader: spoken output is only for them.
// One status serves the whole process; its users follow runningChanged.
class ScreenReaderStatus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ScreenReaderStatus() override = default;

    // The desktop's status on the session bus. Drop it before the bus
    // connection goes.
    static std::unique_ptr<ScreenReaderStatus> createNative();

    // As last reported by the desktop; false until it has answered.
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void runningChanged(bool running);
};
