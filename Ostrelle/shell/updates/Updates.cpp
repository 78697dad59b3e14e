/*
 * Runs the user's update check in two stages. check() starts a silent probe, the framework's
 * callbacks record its outcome in m_watcher, and askedCheckFinished() then either opens the
 * updater's dialog through showUpdate() or shows a notice. The `asked` flag ties the callbacks to
 * a probe started here; other cycles leave the result alone.
 */
#include "Updates.h"

#include "Notice.h"
#include "UpdateTexts.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// With 100 ms between attempts, the dialog waits about 5 seconds at most for a session to end.
constexpr int maxShowAttempts = 50;
constexpr std::chrono::milliseconds showRetry{100};

} // namespace

Updates::Updates(std::unique_ptr<UpdateFramework> framework, QString version, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_framework(std::move(framework))
    , m_version(std::move(version))
    , m_clock(clock ? *clock : Clock::system())
{
    // One job waits at a time: each retry schedules the next from the last.
    schedule = [this](std::chrono::milliseconds delay, QObject *context, std::function<void()> job) {
        m_scheduled = m_clock.singleShot(delay, [context = QPointer<QObject>(context), job = std::move(job)] {
            if (context)
                job();
        });
    };
    activate = [] {
        if (QWidget *window = QApplication::activeWindow())
            window->activateWindow();
    };
    if (m_framework) {
        m_framework->onValidUpdateFound = [this] {
            if (m_watcher.asked)
                m_watcher.found = true;
        };
        m_framework->onCycleFinished = [this](UpdateFramework::Cycle cycle,
                                              const std::optional<UpdateFramework::Error> &error) {
            // Cleared below before `finished` runs, so one check reports once.
            if (cycle != UpdateFramework::Cycle::probe || !m_watcher.asked)
                return;
            m_watcher.asked = false;
            m_watcher.error = error;
            // The updater's "nothing newer" answer arrives as an error but is no failure: code
            // 1001 in errorDomain leads to the up-to-date notice.
            const bool failed = error
                && !(error->domain == UpdateFramework::errorDomain && error->code == UpdateFramework::noUpdateFound);
            if (m_watcher.finished)
                m_watcher.finished(m_watcher.found, failed && !m_watcher.found);
        };
    }
    const QPointer<Updates> self(this);
    m_watcher.finished = [self](bool found, bool failed) {
        if (self)
            self->askedCheckFinished(found, failed);
    };
}

Updates::~Updates() = default;

void Updates::check()
{
    if (!m_framework)
        return;
    activate();
    if (!m_framework->sessionInProgress() && m_framework->canCheckForUpdates()) {
        // Set before the probe starts, so that even a callback made during the call is counted.
        m_watcher.asked = true;
        m_watcher.found = false;
        m_framework->checkForUpdateInformation();
        return;
    }
    // Reached when a session is running or a check is not possible now; the updater's own dialog
    // answers instead.
    m_framework->checkForUpdates();
}

QString Updates::upToDateText(const QString &version)
{
    return UpdateTexts::upToDate(version).text;
}

void Updates::askedCheckFinished(bool found, bool failed)
{
    if (found) {
        showUpdate(0);
        return;
    }
    const bool unusable = failed && m_watcher.error && m_watcher.error->domain == UpdateFramework::errorDomain
        && m_watcher.error->code == UpdateFramework::unusableInformation;
    const UpdateTexts::Message message = unusable ? UpdateTexts::unusable()
        : failed                                  ? UpdateTexts::checkFailed()
                                                  : UpdateTexts::upToDate(m_version);
    Notice::show(message.title, message.text, message.failure ? Notice::Sign::warning : Notice::Sign::none);
}

void Updates::showUpdate(int attempt)
{
    if (!m_framework)
        return;
    // The probe's session may still be open when its result arrives. Attempts 0 to 49 reschedule
    // while it is; attempt 50 goes ahead regardless.
    if (m_framework->sessionInProgress() && attempt < maxShowAttempts) {
        const QPointer<Updates> self(this);
        schedule(showRetry, this, [self, attempt] {
            if (self)
                self->showUpdate(attempt + 1);
        });
        return;
    }
    m_framework->checkForUpdates();
}
