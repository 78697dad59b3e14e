/*
 * Turns window visibility and desktop reports into one flag on the store. Each report sets its own
 * flag and calls update, which works the whole rule out again, so the order of reports does not
 * matter. Window events take the same path, but through a queued call.
 */
#include "ActivityGate.h"

#include "ActivityObserver.h"
#include "DepartureStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ActivityGate::ActivityGate(DepartureStore &store, Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
{
}

void ActivityGate::observe(ActivityObserver &observer)
{
    connect(&observer, &ActivityObserver::displaysAsleepChanged, this, &ActivityGate::setDisplaysAsleep);
    connect(&observer, &ActivityObserver::screenLockedChanged, this, &ActivityGate::setScreenLocked);
    // Inverted, so that each stored flag means a reason not to poll.
    connect(&observer, &ActivityObserver::sessionActiveChanged, this,
            [this](bool active) { setSessionInactive(!active); });
    connect(&observer, &ActivityObserver::woke, this, &ActivityGate::woke);
    // On the application object, the filter sees the events of all its main-thread objects, so
    // windows made later need no registration.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool ActivityGate::allowsPolling() const
{
    // A callback that was not set counts as not showing.
    const bool boardShows = m_inputs.boardVisible && m_inputs.boardVisible();
    const bool onboardingShows = m_inputs.onboardingVisible && m_inputs.onboardingVisible();
    if (!boardShows && !onboardingShows)
        return false;
    return !(m_appHidden || m_displaysAsleep || m_screenLocked || m_sessionInactive);
}

void ActivityGate::update()
{
    m_store.setActive(allowsPolling());
}

void ActivityGate::setAppHidden(bool hidden)
{
    m_appHidden = hidden;
    update();
}

void ActivityGate::setDisplaysAsleep(bool asleep)
{
    m_displaysAsleep = asleep;
    update();
}

void ActivityGate::setScreenLocked(bool locked)
{
    m_screenLocked = locked;
    update();
}

void ActivityGate::setSessionInactive(bool inactive)
{
    m_sessionInactive = inactive;
    update();
}

void ActivityGate::woke()
{
    // Asked before update, so a store that this wake only now activates is not refreshed here.
    if (m_store.isActive())
        m_store.refreshIfStale();
    update();
}

bool ActivityGate::eventFilter(QObject *watched, QEvent *event)
{
    // A window that opens or closes may be the onboarding: evaluated once the
    // event has been handled, when the window's visibility is settled.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    // A close can still be refused; the queued update reads the real visibility, not the event's
    // type.
    case QEvent::Close:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            updateLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ActivityGate::updateLater()
{
    // Several window events in one pass of the event loop lead to a single update.
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a window event raised during update can queue another one.
        m_updateQueued = false;
        update();
    });
}
