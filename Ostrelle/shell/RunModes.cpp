/*
 * Turns launch options into timed actions on the overlay, the departure store and the updater. The
 * scheduling methods test their flags and arm waits through after() or later(), which keep the
 * timers in m_timers. Targets are looked up when a wait fires rather than when it is armed, so one
 * that has gone by then is skipped. Printing, ending the process and the time pass through
 * m_output, which lets a test replace them. startDemo() serves both the flags and requests made
 * while the program is running.
 */
#include "RunModes.h"

#include "BoardSpeech.h"
#include "L.h"
#include "OverlayController.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <cstdio>

RunModes::RunModes(LaunchOptions options, Targets targets, Output output, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_targets(std::move(targets))
    , m_output(std::move(output))
{
}

RunModes::~RunModes() = default;

// A missing, negative, infinite or NaN value gives the default of 5000 ms. Zero is accepted and
// means no wait; 2.5 gives 2500 ms, and 100000 is cut to 86400 s.
std::chrono::milliseconds RunModes::snapshotDelay(std::optional<double> seconds)
{
    double wait = 5;
    // A day at most: beyond that the timer's milliseconds would overflow.
    if (seconds && std::isfinite(*seconds) && *seconds >= 0)
        wait = std::min(*seconds, 24.0 * 3600);
    return std::chrono::milliseconds(std::llround(wait * 1000));
}

QString RunModes::noUpdateFeed()
{
    return L::pick(QStringLiteral("Tato verze Velba nemá zdroj aktualizací, aktualizace nehledá."),
                   QStringLiteral("This build of Velbo has no update feed; it does not check for updates."));
}

void RunModes::printLine(const QString &line) const
{
    if (m_output.printLine) {
        m_output.printLine(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Standard output may be a pipe, which is buffered, so the line is pushed out now and a reader
    // sees it without waiting for the process to end.
    std::fflush(stdout);
}

void RunModes::exit(int status) const
{
    if (m_output.exit)
        m_output.exit(status);
    else
        QCoreApplication::exit(status);
}

void RunModes::after(std::chrono::milliseconds delay, std::function<void()> fire)
{
    // A running instance serves demos for as long as it runs: a wait that
    // has fired is let go.
    const quint64 id = m_nextTimer++;
    // The action may delete this object, so the map is touched afterwards only if the guarded
    // pointer still holds.
    const QPointer<RunModes> self(this);
    m_timers.emplace(id, clock().singleShot(delay, [self, id, fire = std::move(fire)] {
        fire();
        if (self)
            self->m_timers.erase(id);
    }));
}

void RunModes::later(std::chrono::milliseconds delay, std::function<void(OverlayController &)> action)
{
    // The overlay is asked for at firing time, since it may come or go during the wait. The lookup
    // function itself has to be set; only its result may be null.
    after(delay, [this, action = std::move(action)] {
        if (OverlayController *overlay = m_targets.overlay())
            action(*overlay);
    });
}

void RunModes::printStatusItemLater()
{
    if (!m_options.statusItem)
        return;
    // Without a status line nothing is printed, but the run still ends with status 0.
    after(std::chrono::seconds(2), [this] {
        if (const std::optional<QString> line = m_targets.statusLine())
            printLine(*line);
        exit(0);
    });
}

void RunModes::scheduleSpeechTest()
{
    if (!m_options.speechTest)
        return;
    after(std::chrono::seconds(4), [this] {
        // Both halves read the same store and clock, so they describe one board. With no store the
        // run ends silently, also with status 0.
        if (DepartureStore *store = m_targets.store())
            printLine(BoardSpeech::stopSentence(*store, clock()) + u' ' + BoardSpeech::departuresText(*store, clock()));
        exit(0);
    });
}

void RunModes::scheduleDelayedModes()
{
    using namespace std::chrono_literals;
    // Handled first because the return below leaves the remaining flags unarmed when there is no
    // updater. With one, the check joins whatever else was asked for.
    if (m_options.checkUpdates) {
        // The entry point answers this before anything starts; a delegate
        // made some other way says it here.
        if (!m_targets.hasUpdater || !m_targets.hasUpdater()) {
            printLine(noUpdateFeed());
            exit(0);
            return;
        }
        after(3s, [this] {
            if (m_targets.checkForUpdates)
                m_targets.checkForUpdates();
        });
    }
    if (m_options.demo)
        startDemo(Command::demoTram);
    // These flags are independent and can be combined: with --demo the tram is asked for after 1
    // s, full screen follows at 2 s, and a snapshot without seconds is taken at 5 s.
    if (m_options.fullScreen)
        later(2s, [](OverlayController &o) {
            // The overlay offers a toggle, so calling it when already full screen would leave that
            // state.
            if (!o.isFullScreen())
                o.toggleFullScreen();
        });
    if (const std::optional<LaunchOptions::Snapshot> &snapshot = m_options.snapshot) {
        after(snapshotDelay(snapshot->seconds), [this, file = snapshot->path] {
            OverlayController *overlay = m_targets.overlay();
            // Done either way; a picture that was not written says so.
            exit(overlay && overlay->snapshot(file) ? 0 : 1);
        });
    }
    if (m_options.demoEarly)
        startDemo(Command::demoEarly);
    if (m_options.demoChristmas)
        startDemo(Command::demoChristmas);
    if (m_options.demoMazacka)
        startDemo(Command::demoLubricator);
}

void RunModes::startDemo(Command demo)
{
    using namespace std::chrono_literals;
    switch (demo) {
    // The due time is fixed when the demo is armed: asked for at 12:00:00, the tram is due at
    // 12:00:01 even if the timer only fires at 12:00:03.
    case Command::demoTram: {
        // A busy start-up can hold the timer back; the tram keeps its timetable.
        const QDateTime due = clock().now().addSecs(1);
        later(1s, [due](OverlayController &o) { o.spawnTestTram(false, {}, {}, due); });
        return;
    }
    case Command::demoDelay:
        later(1s, [](OverlayController &o) { o.spawnTestTram(true); });
        return;
    case Command::demoEarly:
        // Three separate waits are armed together, so the vehicles are sent one second apart.
        for (const auto delay : {3s, 4s, 5s})
            later(delay, [](OverlayController &o) { o.sendEarlyVehicle(); });
        return;
    case Command::demoLubricator:
        later(1s, [](OverlayController &o) { o.spawnTestTram(false, QStringLiteral("tram_lubricating_5572")); });
        return;
    case Command::demoChristmas: {
        // The decorated families in turn, starting again after the last.
        const bool running = m_christmasCounter != nullptr;
        if (!running)
            m_christmasCounter = std::make_shared<int>(0);
        // Both timers hold copies of this function, and the shared counter keeps them on one
        // sequence.
        const auto next = [this, counter = m_christmasCounter] {
            static const QStringList families = {
                QStringLiteral("tram_tatra_t3rp"), QStringLiteral("tram_tatra_t3_classic"),
                QStringLiteral("tram_skoda_14t"), QStringLiteral("tram_skoda_15t_yellow"),
                QStringLiteral("bus_sor_nb12")};
            // With five families, counts 0 to 4 pick them in order and 5 wraps to the first. The
            // count moves on even when there is no overlay to show the vehicle.
            const QString family = families.at(*counter % families.size());
            ++*counter;
            if (OverlayController *overlay = m_targets.overlay())
                overlay->spawnTestTram(false, family, VehicleTheme::christmas);
        };
        after(1s, next);
        // Stored directly rather than through after(), which would drop the timer once it had
        // fired.
        if (!running)
            m_timers.emplace(m_nextTimer++, clock().repeating(25s, next));
        return;
    }
    default:
        return;
    }
}

void RunModes::scheduleTestModes()
{
    using namespace std::chrono_literals;
    const bool polling = m_options.pollingTest;
    const bool stops = m_options.stopTest;
    if (polling || stops) {
        TestModes::Output output;
        output.printLine = [this](const QString &line) { printLine(line); };
        output.exit = [this](int status) { exit(status); };
        output.clock = m_output.clock;
        // One object serves both tests, so it is made once before either starts; making a second
        // would destroy the first.
        m_testModes = std::make_unique<TestModes>(std::move(output));
    }
    if (polling)
        m_testModes->runPollingTest(m_targets.polling);
    if (stops) {
        if (DepartureStore *store = m_targets.store())
            m_testModes->runStopTest(*store, m_targets.client);
    }
    if (m_options.demoDelay)
        startDemo(Command::demoDelay);
}
