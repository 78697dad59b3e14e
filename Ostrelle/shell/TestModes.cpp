/*
 * Plays two timed scripts, printing each step as a stamped line and ending through the output's
 * exit function. The polling test schedules all its steps at once, as offsets from its start. The
 * stop test is a chain in which each callback schedules the next, so its delays add up once two
 * lookups have answered. Steps are stamped and timed by the same clock, and their timers stay in
 * m_steps as long as this object lives.
 */
#include "TestModes.h"

#include <QTimer>

#include <cmath>

const QString TestModes::stopTestPlatform = QStringLiteral("nyc:sub-127N");

// printLine and exit are called without a check, so both must be set; only the clock may be
// absent.
TestModes::TestModes(Output output, QObject *parent)
    : QObject(parent)
    , m_output(std::move(output))
{
}

// Converted to UTC first so the stamp ends in Z. It has whole seconds only, so steps 50 ms apart
// can carry the same stamp.
QString TestModes::stepLine(const QDateTime &now, const QString &text)
{
    return now.toUTC().toString(Qt::ISODate) + QStringLiteral(" STEP ") + text;
}

QString TestModes::boardSummary(const DepartureStore &store, const QDateTime &now)
{
    const BoardContent board = store.boardContent(now);
    const std::optional<QTimeZone> &zone = store.timeZone();
    return QStringLiteral("rows ") + QString::number(board.rows.size()) + QStringLiteral(", clock \"")
        + board.footerRight + QStringLiteral("\", zone ")
        + (zone ? QString::fromUtf8(zone->id()) : QStringLiteral("none"));
}

void TestModes::step(const QString &text)
{
    m_output.printLine(stepLine(clock().now(), text));
}

void TestModes::after(double seconds, std::function<void()> then)
{
    // Rounded to whole milliseconds, 0.05 s to 50. A running step may schedule another: growing
    // the vector moves the pointers, not the timers they own.
    m_steps.push_back(clock().singleShot(std::chrono::milliseconds(std::llround(seconds * 1000)), std::move(then)));
}

void TestModes::runPollingTest(PollingActions actions)
{
    // The line is printed before the action runs, so whatever the action causes appears below it.
    // An empty action leaves just the line.
    const auto at = [this](double seconds, QString text, std::function<void()> action) {
        after(seconds, [this, text, action] {
            step(text);
            if (action)
                action();
        });
    };
    at(3, QStringLiteral("close the board (expect no requests until the menu)"), actions.closeBoard);
    at(5, QStringLiteral("the computer wakes"), actions.wake);
    // Both actions run in one callback, with no return to the event loop between them. Each is
    // checked here because `at` only sees the wrapping function.
    at(27, QStringLiteral("open the menu, then Show Board at once (expect one request)"), [actions] {
        if (actions.openMenu)
            actions.openMenu();
        if (actions.showBoard)
            actions.showBoard();
    });
    at(31, QStringLiteral("Hide Velbo (expect no requests until unhide)"), actions.hide);
    at(55, QStringLiteral("unhide (expect one request)"), actions.unhide);
    at(60, QStringLiteral("done"), [this] { m_output.exit(0); });
}

void TestModes::lookUp(const QString &id, std::function<void(StopSearchResult)> found)
{
    m_lookup = m_client.stop(id, [this, found](VelboAPI::Outcome<std::optional<StopSearchResult>> outcome) {
        // Two failures end the run alike: the request went wrong, or it was answered with no stop.
        // `found` is then not called.
        if (!outcome || !outcome.value()) {
            step(QStringLiteral("stop lookup failed"));
            m_output.exit(1);
            return;
        }
        found(*outcome.value());
    });
}

void TestModes::runStopTest(DepartureStore &store, DepartureStore::Client client)
{
    // Kept as a pointer for the later steps, so the store must outlive the run.
    m_store = &store;
    m_client = std::move(client);
    after(3, [this] {
        // One after the other, as m_lookup holds a single request; the home stop's identity is
        // read only now, after the 3 s.
        lookUp(m_store->stopID(), [this](StopSearchResult home) {
            lookUp(stopTestPlatform, [this, home](StopSearchResult newYork) { stopTestSwitches(home, newYork); });
        });
    });
}

void TestModes::stopTestSwitches(StopSearchResult home, StopSearchResult newYork)
{
    DepartureStore &store = *m_store;
    // Reads the store and the clock at each call, so every line shows the board of that moment.
    // The steps below capture it and the stops by value, as they run after this function has
    // returned.
    const auto summary = [this] { return boardSummary(*m_store, clock().now()); };
    step(QStringLiteral("0. New York, a busy stop at any hour"));
    store.select(newYork, {});
    after(4, [this, &store, summary, home, newYork] {
        step(QStringLiteral("   board: ") + summary());
        step(QStringLiteral("1. a refresh is under way, then the current stop is picked again"));
        // Runs from the event loop after this callback, on Qt's own timer and not clock(); the
        // pick 50 ms later is meant to arrive while it is under way.
        QTimer::singleShot(0, this, [&store] { store.refresh(); });
        after(0.05, [this, &store, summary, home, newYork] {
            store.select(newYork, {});
            // Printed straight after select(), with no turn of the event loop between, to show
            // what the switch itself leaves on the board.
            step(QStringLiteral("   right after picking: ") + summary() + QStringLiteral(" (expect the rows kept)"));
            after(3, [this, &store, summary, home, newYork] {
                step(QStringLiteral("   board: ") + summary() + QStringLiteral(" (expect rows)"));
                step(QStringLiteral("   waiting 25 s: expect the next refresh about 20 s after the last one"));
                after(25, [this, &store, summary, home, newYork] {
                    step(QStringLiteral("2. home, then New York again"));
                    store.select(home, {});
                    after(4, [this, &store, summary, newYork] {
                        step(QStringLiteral("   back home: ") + summary());
                        store.select(newYork, {});
                        step(QStringLiteral("   New York again, before any answer: ") + summary()
                             + QStringLiteral(" (expect America/New_York and a clock at once)"));
                        // The run ends 4 + 0.05 + 3 + 25 + 4 + 1 = 37.05 s after the first switch.
                        after(1, [this] { m_output.exit(0); });
                    });
                });
            });
        });
    });
}
