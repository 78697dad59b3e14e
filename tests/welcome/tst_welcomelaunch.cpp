/*
 * Tests two pure decisions taken from the command line at start. WelcomeLaunch::decide() combines
 * the stored settings with the flags and says whether to set the login item's default and whether
 * to show the onboarding; WelcomeLaunch::showing() turns the flags into the step, appearance,
 * animation and snapshot path. Both tests are tables of flag lists, parsed by the real
 * LaunchOptions::read(), so a row also depends on that parser accepting its flags.
 */
#include "LaunchOptions.h"
#include "WelcomeLaunch.h"

#include <QDir>
#include <QTest>

using WelcomeLaunch::Appearance;
using WelcomeLaunch::Decision;

namespace {

// Puts a program name in front, as on a real command line. Flags that the parser refuses make
// std::get throw, so each row needs a line that parses.
LaunchOptions line(const QStringList &flags)
{
    const auto read = LaunchOptions::read(QStringList{QStringLiteral("velbo")} + flags);
    return std::get<LaunchOptions>(read);
}

} // namespace

class TestWelcomeLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data();
    void decision();
    void showing_data();
    void showing();
};

void TestWelcomeLaunch::decision_data()
{
    // The first three columns fill WelcomeLaunch::Stored in order, the flags follow, and the last
    // two are the expected Decision.
    QTest::addColumn<bool>("welcomed");
    QTest::addColumn<bool>("defaulted");
    QTest::addColumn<bool>("saves"); // the settings keep a change
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("defaultLoginItem");
    QTest::addColumn<bool>("show");

    const QStringList none;
    const QStringList welcome{QStringLiteral("--welcome")};
    const QStringList snapshot{QStringLiteral("--snapshot"), QStringLiteral("/tmp/board.png")};
    const QStringList welcomeSnapshot{QStringLiteral("--welcome-snapshot"), QStringLiteral("/tmp/w.png")};
    const QStringList settingsSnapshot{QStringLiteral("--settings-snapshot"), QStringLiteral("/tmp/s.png")};

    QTest::newRow("first run") << false << false << true << none << true << true;
    // The two answers are independent: a login item that already had its default is left alone,
    // yet the onboarding still shows.
    QTest::newRow("first run, login item already defaulted") << false << true << true << none << false << true;
    QTest::newRow("welcomed") << true << true << true << none << false << false;
    QTest::newRow("welcomed, --welcome") << true << true << true << welcome << false << true;
    // Asking for the onboarding by flag is not a first run, so the login item's default stays
    // unset even though it was never given.
    QTest::newRow("welcomed, never defaulted, --welcome") << true << false << true << welcome << false << true;
    // A picture, a data tool or a test run leaves the first run to the user's own start.
    QTest::newRow("first run, --snapshot") << false << false << true << snapshot << false << false;
    QTest::newRow("welcomed, --snapshot") << true << true << true << snapshot << false << false;
    // With both flags the snapshot wins and no onboarding appears.
    QTest::newRow("welcomed, --welcome --snapshot") << true << true << true << welcome + snapshot << false << false;
    QTest::newRow("first run, --settings-snapshot") << false << false << true << settingsSnapshot << false << false;
    QTest::newRow("first run, --dump") << false << false << true << QStringList{"--dump"} << false << false;
    QTest::newRow("first run, --polling-test")
        << false << false << true << QStringList{"--polling-test"} << false << false;
    // The snapshot must have a window to photograph, or the run never ends.
    QTest::newRow("first run, --welcome-snapshot") << false << false << true << welcomeSnapshot << false << true;
    QTest::newRow("welcomed, --welcome-snapshot") << true << true << true << welcomeSnapshot << false << true;
    // Settings that keep nothing would take the first run at every start.
    QTest::newRow("settings refused") << false << false << false << none << false << false;
    // An explicit request still shows the onboarding when settings cannot be kept; only the
    // automatic first run is held back, and the login item is not touched.
    QTest::newRow("settings refused, --welcome") << false << false << false << welcome << false << true;
}

void TestWelcomeLaunch::decision()
{
    QFETCH(bool, welcomed);
    QFETCH(bool, defaulted);
    QFETCH(bool, saves);
    QFETCH(QStringList, flags);
    QFETCH(bool, defaultLoginItem);
    QFETCH(bool, show);

    // The inner parentheses around the expected Decision keep the comma in its braces from
    // splitting the macro's arguments.
    QCOMPARE(WelcomeLaunch::decide(WelcomeLaunch::Stored{welcomed, defaulted, saves}, line(flags)),
             (Decision{defaultLoginItem, show}));
}

void TestWelcomeLaunch::showing_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<int>("appearance");

    // The appearance is carried as an int through the table, and the result is cast the same way
    // for the comparison.
    const int system = int(Appearance::system), light = int(Appearance::light), dark = int(Appearance::dark);
    const QString step = QStringLiteral("--welcome-step");
    QTest::newRow("nothing") << QStringList() << 0 << false << system;
    // The flag counts steps from 1 while Showing counts from 0, and the result is held within 0 to
    // 3: 3 gives 2, 4 gives 3, 9 also gives 3, and both 0 and -5 give 0.
    QTest::newRow("step 0") << QStringList{step, QStringLiteral("0")} << 0 << false << system;
    QTest::newRow("step 1") << QStringList{step, QStringLiteral("1")} << 0 << false << system;
    QTest::newRow("step 3") << QStringList{step, QStringLiteral("3")} << 2 << false << system;
    QTest::newRow("step 4") << QStringList{step, QStringLiteral("4")} << 3 << false << system;
    QTest::newRow("step 9") << QStringList{step, QStringLiteral("9")} << 3 << false << system;
    QTest::newRow("step -5") << QStringList{step, QStringLiteral("-5")} << 0 << false << system;
    QTest::newRow("dark") << QStringList{QStringLiteral("--welcome-appearance"), QStringLiteral("dark")} << 0 << false
                          << dark;
    QTest::newRow("light") << QStringList{QStringLiteral("--welcome-appearance"), QStringLiteral("light")} << 0 << false
                           << light;
    // Without an appearance flag a snapshot is light instead of following the system, so the
    // picture does not depend on the desktop it is taken on. An explicit appearance still wins, as
    // the next row shows.
    QTest::newRow("snapshot is light") << QStringList{QStringLiteral("--welcome-snapshot"), QStringLiteral("w.png")}
                                       << 0 << true << light;
    QTest::newRow("snapshot in dark") << QStringList{QStringLiteral("--welcome-snapshot"),
                                                     QStringLiteral("w.png"),
                                                     QStringLiteral("--welcome-appearance"),
                                                     QStringLiteral("dark"),
                                                     step,
                                                     QStringLiteral("2")}
                                      << 1 << true << dark;
}

void TestWelcomeLaunch::showing()
{
    QFETCH(QStringList, flags);
    QFETCH(int, step);
    QFETCH(bool, snapshot);
    QFETCH(int, appearance);

    const WelcomeLaunch::Showing showing = WelcomeLaunch::showing(line(flags));
    QCOMPARE(showing.step, step);
    QCOMPARE(showing.snapshotPath.has_value(), snapshot);
    // A snapshot needs a picture at rest, so the same flag that sets the path turns the animation
    // off.
    QCOMPARE(showing.animates, !snapshot);
    QCOMPARE(int(showing.appearance), appearance);
    // A picture leaves the first run as it was.
    QCOMPARE(showing.marksWelcomed, !snapshot);
    // The path is read only where a snapshot was asked for, because the optional is empty
    // otherwise. A relative name must come back absolute, resolved against the current directory.
    if (snapshot)
        QCOMPARE(*showing.snapshotPath, QDir::current().absoluteFilePath(QStringLiteral("w.png")));
}

QTEST_GUILESS_MAIN(TestWelcomeLaunch)
#include "tst_welcomelaunch.moc"
