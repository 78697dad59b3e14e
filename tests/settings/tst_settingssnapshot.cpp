/*
 * Starts the built executable as a child process with --settings-snapshot, then checks its exit
 * code and the picture on disk. Both tests go through run(), which keeps the child's display,
 * settings and session bus apart from the user's desktop.
 */
#include "WorkProgress.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The executable's --settings-snapshot, run as a user would.
class TestSettingsSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheWindowAndExits();
    void unwritablePathStillExitsCleanly();

private:
    // Gives the exit code, or -1 when the child did not start, crashed or ran past the time limit,
    // so a comparison with 0 fails in each of these cases.
    int run(const QStringList &arguments);
    QTemporaryDir m_dir;
};

int TestSettingsSnapshot::run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    if (!process.waitForFinished(WorkProgress::hungMs)) {
        process.kill();
        // Waits for the killed child to end before the QProcess object is destroyed.
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestSettingsSnapshot::writesTheWindowAndExits()
{
    const QString path = m_dir.filePath(QStringLiteral("settings.png"));
    QCOMPARE(run({QStringLiteral("--settings-snapshot"), path}), 0);
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width(), 460);
    QVERIFY(picture.height() > 400);
    // The light palette's ground.
    QCOMPARE(picture.pixelColor(2, 2), QColor(0xf2, 0xf2, 0xf4));
}

void TestSettingsSnapshot::unwritablePathStillExitsCleanly()
{
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/settings.png"));
    // The exit code is 0 as for a written picture, so only the missing file shows the failure.
    QCOMPARE(run({QStringLiteral("--settings-snapshot"), path}), 0);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("no-such-folder"))).exists());
}

QTEST_GUILESS_MAIN(TestSettingsSnapshot)
#include "tst_settingssnapshot.moc"
