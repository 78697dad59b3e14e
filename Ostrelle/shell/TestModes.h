#pragma once

#include "DepartureStore.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The scripted runs that print timestamped STEP lines and end the process:
// the polling test walks the activity gating through its states, the stop
// test switches stops and shows what the board holds right after each switch.
class TestModes : public QObject
{
    Q_OBJECT

public:
    // Where the runs print and how they end. RunModes fills in standard output
    // and QCoreApplication::exit where its caller left them empty.
    struct Output
    {
        // One line, without its newline.
        std::function<void(const QString &)> printLine;
        std::function<void(int status)> exit;
        // Stamps the steps and times them; the system clock when absent. Not owned.
        Clock *clock = nullptr;
    };

    // What the polling test does at each step.
    struct PollingActions
    {
        std::function<void()> closeBoard;
        std::function<void()> wake;
        std::function<void()> openMenu; // as if the tray menu opened
        std::function<void()> showBoard;
        std::function<void()> hide;
        std::function<void()> unhide;
    };

    static const QString stopTestPlatform; // "nyc:sub-127N"

    explicit TestModes(Output output, QObject *parent = nullptr);

    // "2026-05-01T08:30:00Z STEP text".
    static QString stepLine(const QDateTime &now, const QString &text);
    // "rows N, clock "H:mm", zone ID" of the board at `now`.
    static QString boardSummary(const DepartureStore &store, const QDateTime &now);

    // Steps at 3, 5, 27, 31, 55 s; status 0 at 60 s.
    void runPollingTest(PollingActions actions);
    // Looks up the home and the New York platforms, switches between them
    // and prints the board after each switch; status 1 when a lookup fails.
    void runStopTest(DepartureStore &store, DepartureStore::Client client);

private:
    void step(const QString &text);
    // `then` after `seconds`, in the event loop.
    void after(double seconds, std::function<void()> then);
    void lookUp(const QString &id, std::function<void(StopSearchResult)> found);
    void stopTestSwitches(StopSearchResult home, StopSearchResult newYork);

    Clock &clock() const { return m_output.clock ? *m_output.clock : Clock::system(); }

    Output m_output;
    std::vector<std::unique_ptr<Clock::Timer>> m_steps;
    DepartureStore *m_store = nullptr;
    DepartureStore::Client m_client;
    VelboAPI::Request m_lookup;
};
