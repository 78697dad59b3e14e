#pragma once

#include <QObject>

#include <functional>

class ActivityObserver;
class DepartureStore;

// Decides whether the store may poll: only while the board or the onboarding
// shows, and then only while the application is not hidden, the displays are
// awake, the screen unlocked and the login session in front. The four flags
// start false whatever the desktop's state and change only as reports arrive.
// A wake refreshes a store that is active when its last success is stale.
// Main thread only.
class ActivityGate : public QObject
{
    Q_OBJECT

public:
    struct Inputs
    {
        std::function<bool()> boardVisible;
        std::function<bool()> onboardingVisible;
    };

    ActivityGate(DepartureStore &store, Inputs inputs, QObject *parent = nullptr);

    // Follows the observer's reports (not owned; must outlive this gate) and
    // re-evaluates when a window of the application is shown, hidden or
    // closed.
    void observe(ActivityObserver &observer);

    // Computes and assigns the store's flag.
    void update();
    // The rule itself.
    bool allowsPolling() const;

    void setAppHidden(bool hidden);
    void setDisplaysAsleep(bool asleep);
    void setScreenLocked(bool locked);
    void setSessionInactive(bool inactive);
    void woke();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLater();

    DepartureStore &m_store;
    Inputs m_inputs;
    bool m_appHidden = false;
    bool m_displaysAsleep = false;
    bool m_screenLocked = false;
    bool m_sessionInactive = false;
    bool m_updateQueued = false;
};
