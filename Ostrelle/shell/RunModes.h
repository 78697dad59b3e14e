#pragma once

#include "Command.h"
#include "DepartureStore.h"
#include "LaunchOptions.h"
#include "TestModes.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class OverlayController;

// The runs the command line asks for besides the board itself: the demos
// (--demo, --demo-early, --demo-christmas, --demo-mazacka, --demo-delay),
// --full-screen and --check-updates after their delays, the overlay's
// --snapshot, and the runs that print and end the process (--status-item,
// --speech-test, --polling-test, --stop-test). What they print goes through
// the output, standard output unless a test hands in its own.
class RunModes : public QObject
{
    Q_OBJECT

public:
    // Where the modes print and how they end: the test modes' own.
    using Output = TestModes::Output;

    // What the modes act on, reached through the delegate; each is checked
    // for being gone by the one who hands it in.
    struct Targets
    {
        std::function<OverlayController *()> overlay;
        std::function<DepartureStore *()> store;
        // The service the stop test looks platforms up with.
        DepartureStore::Client client;
        // The tray's status line; none without a tray.
        std::function<std::optional<QString>()> statusLine;
        std::function<void()> checkForUpdates;
        // Whether this build checks for updates at all (it names a feed).
        std::function<bool()> hasUpdater;
        TestModes::PollingActions polling;
    };

    RunModes(LaunchOptions options, Targets targets, Output output, QObject *parent = nullptr);
    ~RunModes() override;

    // How long --snapshot waits: its seconds, or 5 s when they are missing
    // or no usable wait; a day at most.
    static std::chrono::milliseconds snapshotDelay(std::optional<double> seconds);
    // What --check-updates says in a build without an update feed.
    static QString noUpdateFeed();

    // Each is armed at its own point of the start-up, in this order.
    // --status-item: the tray's line after 2 s, then the end.
    void printStatusItemLater();
    // --speech-test: the spoken board after 4 s, then the end.
    void scheduleSpeechTest();
    // The demo, full-screen, update-check and snapshot flags. --check-updates
    // in a build without an updater says so and ends at once; a snapshot
    // that could not be written ends the run with status 1.
    void scheduleDelayedModes();
    // The scripted tests and --demo-delay.
    void scheduleTestModes();
    // One of the demos, timed from now as its flag times it from launching;
    // also what a later launch's demo flag asks of this instance. A second
    // Christmas demo adds no second round of vehicles.
    void startDemo(Command demo);

private:
    Clock &clock() const { return m_output.clock ? *m_output.clock : Clock::system(); }
    void printLine(const QString &line) const;
    void exit(int status) const;
    void after(std::chrono::milliseconds delay, std::function<void()> fire);
    // Runs `action` on the overlay after `delay`, unless it is gone.
    void later(std::chrono::milliseconds delay, std::function<void(OverlayController &)> action);

    LaunchOptions m_options;
    Targets m_targets;
    Output m_output;
    std::unique_ptr<TestModes> m_testModes;
    // The waits, dropped with this object; a single shot's once it has fired.
    std::map<quint64, std::unique_ptr<Clock::Timer>> m_timers;
    quint64 m_nextTimer = 0;
    // The Christmas demo's next family, once it runs.
    std::shared_ptr<int> m_christmasCounter;
};
