/*
 * Turns each call from a test straight into the matching observer signal; no state is kept, so
 * repeating a value emits it again.
 */
#pragma once

#include "ActivityObserver.h"

// Reports what the test tells it to.
class FakeActivityObserver final : public ActivityObserver
{
    Q_OBJECT

public:
    using ActivityObserver::ActivityObserver;

    void setDisplaysAsleep(bool asleep) { Q_EMIT displaysAsleepChanged(asleep); }
    void setScreenLocked(bool locked) { Q_EMIT screenLockedChanged(locked); }
    void setSessionActive(bool active) { Q_EMIT sessionActiveChanged(active); }
    void wake() { Q_EMIT woke(); }
};
