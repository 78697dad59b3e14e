// The scripted runs end to end against the stand-in service: the polling
// test walks the activity gating (the stand-in counts the requests between
// its steps), the stop test switches stops, and the status-item line.

#include "StandinProcess.h"
#include "WorkProgress.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QRegularExpression stepLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ STEP (.*)$"));

// A Velbo run whose STEP lines are read as they come.
struct Run
{
    Run(StandinProcess &standin, const QStringList &arguments)
    {
        QVERIFY(config.isValid());
        process.setProcessEnvironment(standin.environment(config.path()));
        process.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
        QVERIFY(process.waitForStarted());
    }
    ~Run()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // waitForFinished() is false for a process that has already ended.
    bool finished() { return process.state() == QProcess::NotRunning || process.waitForFinished(WorkProgress::hungMs); }

    // The text of the next step, waiting for it as long as the run lives.
    QString nextStep(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                const QRegularExpressionMatch m = stepLine.match(line);
                if (m.hasMatch())
                    return m.captured(1);
                other.append(line);
            }
            if (process.state() == QProcess::NotRunning || timer.hasExpired(timeoutMs))
                return QString();
            process.waitForReadyRead(250);
        }
    }

    QTemporaryDir config;
    QProcess process;
    QStringList other;
};

} // namespace

class TestShellModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pollingTest();
    void stopTest();
    void stopTestWithTheServiceDown();
    void statusItemLine();
};

void TestShellModes::pollingTest()
{
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    Run run(standin, {QStringLiteral("--polling-test")});

    // What each step fetches: the start-up fetched before the first; closing
    // the board and the wake fetch nothing; in the 22 s up to the menu,
    // though a poll would have fallen due, only the menu and the board shown
    // at once fetch, once; nothing while hidden; one on unhiding.
    const QList<int> fetches{1, 0, 1, 0, 1, 0};
    const auto requestsSoFar = [&standin] {
        // The stand-in's log lines that have reached the pipe.
        QCoreApplication::processEvents();
        return standin.departureRequests();
    };
    QStringList steps;
    int expected = 0;
    for (int i = 0; i < 6; ++i) {
        const QString step = run.nextStep(WorkProgress::hungMs);
        QVERIFY2(!step.isEmpty(), qPrintable(QStringLiteral("step %1 never came").arg(i)));
        steps.append(step);
        // Nothing since the last step's own fetch; this step's may be in already.
        const int now = requestsSoFar();
        QVERIFY2(now == expected || now == expected + fetches[i],
                 qPrintable(QStringLiteral("%1 requests at step %2, expected %3").arg(now).arg(i).arg(expected)));
        expected += fetches[i];
        QTRY_COMPARE_WITH_TIMEOUT(requestsSoFar(), expected, WorkProgress::hungMs);
    }
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(requestsSoFar(), expected);
    QCOMPARE(steps,
             (QStringList{"close the board (expect no requests until the menu)", "the computer wakes",
                          "open the menu, then Show Board at once (expect one request)",
                          "Hide Velbo (expect no requests until unhide)", "unhide (expect one request)", "done"}));
}

void TestShellModes::stopTest()
{
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    Run run(standin, {QStringLiteral("--stop-test")});
    QStringList steps;
    for (QString step = run.nextStep(WorkProgress::hungMs); !step.isEmpty(); step = run.nextStep(WorkProgress::hungMs))
        steps.append(step);
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(steps.size(), 9);
    QCOMPARE(steps[0], QStringLiteral("0. New York, a busy stop at any hour"));
    QVERIFY2(steps[1].startsWith(QLatin1String("   board: rows ")) && steps[1].endsWith("zone America/New_York"),
             qPrintable(steps[1]));
    QVERIFY2(steps[3].contains(QLatin1String("zone America/New_York (expect the rows kept)")), qPrintable(steps[3]));
    QCOMPARE(steps[6], QStringLiteral("2. home, then New York again"));
    QVERIFY2(steps[7].endsWith(QLatin1String("zone Europe/Prague")), qPrintable(steps[7]));
    QVERIFY2(steps[8].contains(QLatin1String("zone America/New_York (expect America/New_York and a clock at once)")),
             qPrintable(steps[8]));
    QVERIFY2(!steps[8].contains(QLatin1String("clock \"\"")), qPrintable(steps[8]));
}

void TestShellModes::stopTestWithTheServiceDown()
{
    StandinProcess standin({QStringLiteral("--status"), QStringLiteral("503")});
    VELBO_REQUIRE_STANDIN(standin);
    Run run(standin, {QStringLiteral("--stop-test")});
    QCOMPARE(run.nextStep(WorkProgress::hungMs), QStringLiteral("stop lookup failed"));
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);
    QCOMPARE(run.nextStep(0), QString());
}

void TestShellModes::statusItemLine()
{
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    Run run(standin, {QStringLiteral("--status-item")});
    QVERIFY(run.process.waitForFinished(WorkProgress::hungMs));
    // A crash reports its signal as the exit code: say what the run wrote.
    QVERIFY2(run.process.exitStatus() == QProcess::NormalExit && run.process.exitCode() == 0,
             run.process.readAllStandardError().constData());
    // Offscreen there is no tray: the item is not visible and has no window.
    const QString out = QString::fromUtf8(run.process.readAllStandardOutput()).trimmed();
    QCOMPARE(out,
             QStringLiteral("visible: false window: (0.0, 0.0, 0.0, 0.0) screen: (0.0, 0.0, 0.0, 0.0) "
                            "occluded: true"));
}

QTEST_GUILESS_MAIN(TestShellModes)
#include "tst_shellmodes.moc"
