/*
 * Starts the application as eight child processes, steps 1 to 4 each in light and dark, and judges
 * them by exit status and by the picture each leaves in a temporary folder. A first loop prepares
 * a settings folder and an environment for each run and starts it without waiting, so the runs
 * overlap. A second loop waits for them in turn and checks the pictures; the Run records carry
 * path and process from one loop to the other.
 */
#include "WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// The whole application, offscreen: --welcome-snapshot with each step in
// both looks writes the window's picture and ends with status 0, also on an
// install that was welcomed before.
class TestWelcomeSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStepInBothLooks();
};

void TestWelcomeSnapshot::everyStepInBothLooks()
{
    // Declared before runs, so destroyed after it: when a check returns early, ~QProcess ends the
    // children still running before the folder is removed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Run
    {
        int step;
        bool dark;
        QString path;
        // A QProcess can be neither copied nor moved; the pointer lets the vector move a Run as it
        // grows.
        std::unique_ptr<QProcess> process;
    };
    std::vector<Run> runs;
    for (int step = 1; step <= 4; ++step) {
        for (const bool dark : {false, true}) {
            Run run{step, dark, dir.filePath(QStringLiteral("step%1-%2.png").arg(step).arg(dark ? "dark" : "light")),
                    std::make_unique<QProcess>()};
            // Each run its own settings, one of them already welcomed.
            const QString config = dir.filePath(QStringLiteral("config-%1-%2").arg(step).arg(dark));
            QVERIFY(QDir().mkpath(config));
            // conf is flushed and closed at the end of this block, before the process starts and
            // can read it.
            if (step == 2 && dark) {
                QFile conf(config + QStringLiteral("/velbo.conf"));
                QVERIFY(conf.open(QIODevice::WriteOnly));
                conf.write("[General]\nwelcomed=true\nloginItemDefaulted=true\n");
            }
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
            env.remove(QStringLiteral("DISPLAY"));
            run.process->setProcessEnvironment(env);
            QStringList args{QStringLiteral("--welcome-snapshot"), run.path, QStringLiteral("--welcome-step"),
                             QString::number(step)};
            // Light runs pass no appearance, so they also check that light is what comes without
            // one.
            if (dark)
                args << QStringLiteral("--welcome-appearance") << QStringLiteral("dark");
            run.process->start(QStringLiteral(VELBO_EXECUTABLE), args);
            runs.push_back(std::move(run));
        }
    }
    for (Run &run : runs) {
        const QString name = QStringLiteral("step %1 %2").arg(run.step).arg(run.dark ? "dark" : "light");
        QVERIFY2(run.process->waitForFinished(WorkProgress::hungMs), qPrintable(name));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QVERIFY2(run.process->exitStatus() == QProcess::NormalExit && run.process->exitCode() == 0,
                 qPrintable(name + QString::fromUtf8(run.process->readAllStandardError())));
        const QImage picture(run.path);
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QVERIFY2(picture.width() >= 760 && picture.height() >= 600, qPrintable(name));
        // The ground in the top-left corner is light or dark as asked.
        const int ground = qGray(picture.pixel(4, 4));
        // The gap makes a middle grey fail in both looks: 120 is neither below 80 nor above 200.
        QVERIFY2(run.dark ? ground < 80 : ground > 200, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestWelcomeSnapshot)
#include "tst_welcomesnapshot.moc"
