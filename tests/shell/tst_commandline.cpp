#include "AppDelegate.h"
#include "RunModes.h"
#include "CommandLine.h"
#include "LaunchOptions.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueAfter_data();
    void valueAfter();
    void valuesAfterNeedsEnough();
    void relativePathsBecomeAbsolute();
    void snapshotDelay_data();
    void snapshotDelay();
    void optionsAreChecked_data();
    void optionsAreChecked();
    void helpVersionAndMistakesEndAtOnce_data();
    void helpVersionAndMistakesEndAtOnce();
};

void TestCommandLine::optionsAreChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status"); // -1: the run goes on
    QTest::newRow("none") << QStringList{} << -1;
    QTest::newRow("every action") << QStringList{"--settings",       "--choose-stop",  "--welcome",    "--full-screen",
                                                 "--demo",           "--demo-delay",   "--demo-early", "--demo-mazacka",
                                                 "--demo-christmas", "--check-updates"}
                                  << -1;
    QTest::newRow("welcome step and look") << QStringList{"--welcome-step", "2", "--welcome-appearance", "dark"} << -1;
    QTest::newRow("negative coordinates") << QStringList{"--nearby", "-33.86", "-151.2"} << -1;
    QTest::newRow("snapshot with seconds") << QStringList{"--snapshot", "a.png", "1.5", "--demo"} << -1;
    QTest::newRow("snapshot with negative seconds") << QStringList{"--snapshot", "a.png", "-3"} << -1;
    QTest::newRow("snapshot without seconds") << QStringList{"--snapshot", "a.png", "--demo"} << -1;
    QTest::newRow("value missing at the end") << QStringList{"--link-preview"} << -1;
    QTest::newRow("repeated tool") << QStringList{"--board-test", "a.png", "--board-test", "b.png"} << -1;
    QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "-reverse"} << -1;
    QTest::newRow("help") << QStringList{"--help"} << 0;
    QTest::newRow("short help") << QStringList{"-h"} << 0;
    QTest::newRow("version among flags") << QStringList{"--settings", "--version"} << 0;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2;
    QTest::newRow("unknown after help") << QStringList{"--help", "--bogus"} << 2;
    QTest::newRow("value glued on") << QStringList{"--welcome-step=2"} << 2;
    QTest::newRow("single dash") << QStringList{"-settings"} << 2;
    QTest::newRow("stray word") << QStringList{"settings"} << 2;
    QTest::newRow("seconds without snapshot") << QStringList{"--demo", "1.5"} << 2;
}

void TestCommandLine::optionsAreChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    arguments.prepend(QStringLiteral("/usr/bin/velbo"));
    const std::optional<LaunchOptions::Early> early = LaunchOptions::check(CommandLine(arguments));
    QCOMPARE(early ? early->status : -1, status);
    if (status == 2) {
        // One line on standard error, nothing on standard output.
        QVERIFY(early->out.isEmpty());
        QCOMPARE(early->err.count(u'\n'), 1);
        QVERIFY(early->err.endsWith(u'\n'));
    }
}

void TestCommandLine::helpVersionAndMistakesEndAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("--welcome-step N") << QByteArray();
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Velbo ") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                    << QByteArray("unknown option '--bogus'");
}

void TestCommandLine::helpVersionAndMistakesEndAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // A first run's home: nothing of it may be used up or written.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
    QProcess velbo;
    velbo.setProcessEnvironment(env);
    velbo.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    QVERIFY2(velbo.waitForFinished(10000), "the application started instead");
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), status);
    const QByteArray printed = velbo.readAllStandardOutput();
    const QByteArray complained = velbo.readAllStandardError();
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.contains(out), printed.constData());
    QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.contains(err), complained.constData());
    if (!err.isEmpty())
        QCOMPARE(complained.count('\n'), 1);
    QDirIterator written(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
}

void TestCommandLine::snapshotDelay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("milliseconds");
    const QString prog = QStringLiteral("/usr/bin/velbo");
    const QString snap = QStringLiteral("--snapshot");
    const QString path = QStringLiteral("/tmp/a.png");
    QTest::newRow("path alone") << QStringList{prog, snap, path} << qint64(5000);
    QTest::newRow("1.5 seconds") << QStringList{prog, snap, path, QStringLiteral("1.5")} << qint64(1500);
    QTest::newRow("another flag follows") << QStringList{prog, snap, path, QStringLiteral("--demo")} << qint64(5000);
    QTest::newRow("negative") << QStringList{prog, snap, path, QStringLiteral("-3")} << qint64(5000);
    QTest::newRow("not a number") << QStringList{prog, snap, path, QStringLiteral("nan")} << qint64(5000);
    QTest::newRow("beyond a day") << QStringList{prog, snap, path, QStringLiteral("1e12")} << qint64(86400000);
}

void TestCommandLine::snapshotDelay()
{
    QFETCH(QStringList, arguments);
    QTEST(qint64(RunModes::snapshotDelay(CommandLine(arguments)).count()), "milliseconds");
}

void TestCommandLine::valueAfter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // empty: no value
    const QString prog = QStringLiteral("/usr/bin/velbo");
    QTest::newRow("absent") << QStringList{prog} << QString();
    QTest::newRow("value") << QStringList{prog, QStringLiteral("--board-test"), QStringLiteral("a.png")}
                           << QStringLiteral("a.png");
    QTest::newRow("last argument") << QStringList{prog, QStringLiteral("--x"), QStringLiteral("--board-test")}
                                   << QString();
    QTest::newRow("first occurrence wins") << QStringList{prog, QStringLiteral("--board-test"), QStringLiteral("a.png"),
                                                          QStringLiteral("--board-test"), QStringLiteral("b.png")}
                                           << QStringLiteral("a.png");
    QTest::newRow("first occurrence last, later one ignored")
        << QStringList{prog, QStringLiteral("--board-test")} << QString();
    QTest::newRow("program path is not a flag")
        << QStringList{QStringLiteral("--board-test"), QStringLiteral("a.png")} << QString();
    QTest::newRow("case matters") << QStringList{prog, QStringLiteral("--Board-Test"), QStringLiteral("a.png")}
                                  << QString();
    QTest::newRow("whole argument only") << QStringList{prog, QStringLiteral("--board-test=a.png")} << QString();
}

void TestCommandLine::valueAfter()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const auto value = CommandLine(arguments).valueAfter(QStringLiteral("--board-test"));
    QCOMPARE(value.value_or(QString()), expected);
    QCOMPARE(value.has_value(), !expected.isEmpty());
}

void TestCommandLine::valuesAfterNeedsEnough()
{
    const CommandLine line({QStringLiteral("velbo"), QStringLiteral("--nearby"), QStringLiteral("50.08")});
    QVERIFY(!line.valuesAfter(QStringLiteral("--nearby"), 2));
    QCOMPARE(line.valuesAfter(QStringLiteral("--nearby"), 1).value(), QStringList{QStringLiteral("50.08")});
    QVERIFY(line.has(QStringLiteral("--nearby")));
    QVERIFY(!line.has(QStringLiteral("--dump")));
}

void TestCommandLine::relativePathsBecomeAbsolute()
{
    const CommandLine line({QStringLiteral("velbo"), QStringLiteral("--board-test"), QStringLiteral("out/b.png")});
    QCOMPARE(line.pathAfter(QStringLiteral("--board-test")).value(),
             QDir::current().absoluteFilePath(QStringLiteral("out/b.png")));
    const CommandLine absolute({QStringLiteral("velbo"), QStringLiteral("--board-test"), QStringLiteral("/tmp/b.png")});
    QCOMPARE(absolute.pathAfter(QStringLiteral("--board-test")).value(), QStringLiteral("/tmp/b.png"));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
