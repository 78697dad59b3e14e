#pragma once

#include <QObject>

#include <memory>

// What the desktop says about the user's presence: whether the displays are
// blanked, the screen locked and the login session in front, and when the
// machine has woken from sleep. Reports only changes as they arrive; nothing
// is known before the first report.
class ActivityObserver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ActivityObserver() override = default;

    // The desktop's own observer, on the system and session buses.
    static std::unique_ptr<ActivityObserver> createNative();

Q_SIGNALS:
    void displaysAsleepChanged(bool asleep);
    void screenLockedChanged(bool locked);
    void sessionActiveChanged(bool active);
    // The machine resumed from suspend or hibernation.
    void woke();
};
