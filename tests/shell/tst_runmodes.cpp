// The command line's delayed modes as a running instance serves them: a
// demo asked again and again sends its vehicles and keeps no wait once it
// has fired.

#include "Command.h"
#include "FakeClock.h"
#include "RunModes.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Command)

namespace {

// Time from a fake clock, counting the timer handles alive.
class CountingClock final : public Clock
{
public:
    QDateTime now() const override { return m_time.now(); }
    std::chrono::milliseconds monotonic() const override { return m_time.monotonic(); }
    std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<Counted>(m_time.singleShot(delay, std::move(fire)), m_live);
    }
    std::unique_ptr<Timer> repeating(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        return std::make_unique<Counted>(m_time.repeating(interval, std::move(fire)), m_live);
    }

    void advance(std::chrono::milliseconds by) { m_time.advance(by); }
    int live() const { return *m_live; }

private:
    class Counted final : public Timer
    {
    public:
        Counted(std::unique_ptr<Timer> timer, std::shared_ptr<int> live)
            : m_timer(std::move(timer))
            , m_live(std::move(live))
        {
            ++*m_live;
        }
        ~Counted() override { --*m_live; }
        Counted(const Counted &) = delete;
        Counted &operator=(const Counted &) = delete;
        bool isActive() const override { return m_timer->isActive(); }

    private:
        std::unique_ptr<Timer> m_timer;
        std::shared_ptr<int> m_live;
    };

    FakeClock m_time;
    std::shared_ptr<int> m_live = std::make_shared<int>(0);
};

} // namespace

class TestRunModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoRequestsKeepNoFiredTimer_data()
    {
        QTest::addColumn<Command>("demo");
        QTest::addColumn<int>("firings");
        // The Christmas demo's round of vehicles, once, for as long as it runs.
        QTest::addColumn<int>("kept");
        QTest::newRow("tram") << Command::demoTram << 1 << 0;
        QTest::newRow("delayed tram") << Command::demoDelay << 1 << 0;
        QTest::newRow("early vehicles") << Command::demoEarly << 3 << 0;
        QTest::newRow("works tram") << Command::demoLubricator << 1 << 0;
        QTest::newRow("christmas") << Command::demoChristmas << 1 << 1;
    }

    void demoRequestsKeepNoFiredTimer()
    {
        QFETCH(Command, demo);
        QFETCH(int, firings);
        QFETCH(int, kept);
        using namespace std::chrono_literals;
        CountingClock clock;
        // Every firing asks for the board; without one it sends nothing.
        int asked = 0;
        RunModes::Targets targets;
        targets.overlay = [&asked]() -> OverlayController * {
            ++asked;
            return nullptr;
        };
        targets.store = [] { return nullptr; };
        RunModes modes(LaunchOptions(), std::move(targets), RunModes::Output{{}, {}, &clock});

        constexpr int requests = 200;
        for (int round = 1; round <= 2; ++round) {
            for (int i = 0; i < requests; ++i)
                modes.startDemo(demo);
            QCOMPARE(clock.live(), kept + requests * firings);
            // Before the Christmas round's next vehicle, 25 s on.
            clock.advance(6s);
            QCOMPARE(asked, round * requests * firings);
            QCOMPARE(clock.live(), kept);
        }
    }
};

QTEST_GUILESS_MAIN(TestRunModes)
#include "tst_runmodes.moc"
