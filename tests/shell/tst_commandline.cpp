#include "AppDelegate.h"
#include "RunModes.h"
#include "CommandLine.h"

#include <QDir>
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
};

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
