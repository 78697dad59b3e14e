#pragma once

#include "Clock.h"
#include "UpdateFramework.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The user's own update check over the updater: a silent probe first, then
// the updater's dialog when something newer exists, else a notice (up to date,
// or the check failed). Without an updater (no feed in the build) it does
// nothing at all.
class Updates : public QObject
{
    Q_OBJECT

public:
    struct Watcher
    {
        bool asked = false;
        bool found = false;
        // The asked probe's error, which picks the failure's words.
        std::optional<UpdateFramework::Error> error;
        std::function<void(bool found, bool failed)> finished;
    };

    // Runs `job` after `delay` on the main thread unless `context` is gone.
    using Schedule = std::function<void(std::chrono::milliseconds delay, QObject *context, std::function<void()> job)>;

    // `framework` null: no updater. `clock` times the retries; the system
    // clock when null. Not owned.
    Updates(std::unique_ptr<UpdateFramework> framework, QString version, Clock *clock = nullptr,
            QObject *parent = nullptr);
    ~Updates() override;

    bool hasController() const { return m_framework != nullptr; }
    UpdateFramework *controller() const { return m_framework.get(); }
    const Watcher &watcher() const { return m_watcher; }

    // The user's check; returns at once.
    void check();

    // Replaced by tests; the clock's single shot otherwise.
    Schedule schedule;
    // Brings the application forward; replaced by tests.
    std::function<void()> activate;

    static QString upToDateText(const QString &version);

private:
    void askedCheckFinished(bool found, bool failed);
    void showUpdate(int attempt);

    std::unique_ptr<UpdateFramework> m_framework;
    QString m_version;
    Watcher m_watcher;
    Clock &m_clock;
    std::unique_ptr<Clock::Timer> m_scheduled;
};
