// What launches leave in an empty home, run as a user runs them: a copy of
// the executable outside the build tree (a packaged build, with a login item
// and its settings under its identifier), the stand-in as the service, no
// desktop bus. The application's first start takes the first run (opening
// at login, once); a picture, a data tool or a test run leaves the settings
// and the autostart folder as they were; a start on settings that cannot be
// saved decides nothing, however often; and the first start after the
// language list moved to its own key speaks the language chosen.

#include "StandinProcess.h"
#include "WorkProgress.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <cerrno>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

namespace {

const QString identifier = QStringLiteral("app.velbo.quay");
// The unprivileged user of Debian's base system.
constexpr uid_t nobody = 65534;

// One home of a user who never ran Velbo, and a packaged copy to run in it.
class Home
{
public:
    explicit Home(const StandinProcess &standin)
        : m_env(standin.environment(m_dir.filePath(QStringLiteral("config"))))
        , m_service(standin.processId())
    {
        const QString executable = m_dir.filePath(QStringLiteral("opt/velbo/bin/velbo"));
        m_ready = QDir().mkpath(QFileInfo(executable).path()) && QDir().mkpath(config())
            && QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")))
            && QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && QFile::copy(QStringLiteral(VELBO_EXECUTABLE), executable);
        m_executable = executable;
        m_env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // Each start-up step in a line: the test waits for the last.
        m_env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velbo.shell.launch.debug=true"));
    }

    bool isReady() const { return m_ready; }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    QString settingsFile() const { return config() + u'/' + identifier + QStringLiteral(".conf"); }
    QString autostartEntry() const { return config() + QStringLiteral("/autostart/") + identifier + ".desktop"; }
    QString folder() const { return m_dir.path(); }
    const QString &serviceId() const { return m_service; }
    QProcessEnvironment &environment() { return m_env; }

    // Every file under the config folder, relative to it.
    QStringList configFiles() const
    {
        QStringList files;
        QDirIterator it(config(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(config()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    void start(QProcess &velbo, const QStringList &arguments)
    {
        velbo.setProcessEnvironment(m_env);
        velbo.setWorkingDirectory(m_dir.path());
        if (const std::optional<uid_t> user = m_user) {
            // Root's supplementary groups go too: the other user has none of them.
            velbo.setChildProcessModifier([user] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)
                    ::_exit(127);
            });
        }
        velbo.start(m_executable, arguments);
    }

    // Hands the whole home to another user, who then runs the application
    // (only root can): for root every file is readable.
    bool runAs(uid_t user)
    {
        const auto own = [user](const QString &path) {
            return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
        };
        bool owned = own(m_dir.path());
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            owned = own(it.next()) && owned;
        m_user = user;
        return owned;
    }

    // Runs the application until its start-up sequence has run to its end
    // (the first run decided, or not), then stops it by its PID.
    bool startUp(QByteArray *heard)
    {
        QProcess velbo;
        start(velbo, {});
        // For as long as it works on its start-up, however loaded the machine.
        const auto done = [&] {
            *heard += velbo.readAllStandardError();
            return heard->contains("start-up: delayed modes");
        };
        velbo.waitForStarted(WorkProgress::hungMs);
        WorkProgress::waitWhileWorking([&] { return done() || velbo.state() == QProcess::NotRunning; },
                                       {QString::number(velbo.processId()), m_service});
        const bool started = done();
        if (velbo.state() != QProcess::NotRunning) {
            velbo.terminate();
            if (!velbo.waitForFinished(WorkProgress::hungMs)) {
                velbo.kill();
                velbo.waitForFinished();
            }
        }
        *heard += velbo.readAllStandardError();
        return started;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    // The stand-in service's process id: its work is awaited too.
    QString m_service;
    QString m_executable;
    std::optional<uid_t> m_user;
    bool m_ready = false;
};

} // namespace

class TestFirstRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstStartDecidesTheFirstRun();
    void toolRunsLeaveTheHomeAlone_data();
    void toolRunsLeaveTheHomeAlone();
    void settingsThatKeepNothingDecideNothing_data();
    void settingsThatKeepNothingDecideNothing();
    void firstStartAfterTheLanguageListMovedSpeaksIt();

private:
    std::unique_ptr<StandinProcess> m_standin;
};

void TestFirstRun::initTestCase()
{
    m_standin = std::make_unique<StandinProcess>();
    VELBO_REQUIRE_STANDIN(*m_standin);
}

void TestFirstRun::firstStartDecidesTheFirstRun()
{
    // What the other cases must not do: the first start switches on opening
    // at login, once, before the onboarding.
    Home home(*m_standin);
    QVERIFY(home.isReady());
    QByteArray heard;
    QVERIFY2(home.startUp(&heard), heard.right(3000).constData());
    QVERIFY2(heard.contains("start-up: welcome shown"), heard.right(3000).constData());
    QVERIFY2(QFile::exists(home.autostartEntry()), heard.right(3000).constData());
    QSettings settings(home.settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("loginItemDefaulted")).toString(), QStringLiteral("true"));
    QCOMPARE(settings.value(QStringLiteral("welcomed")).toString(), QStringLiteral("true"));
    QVERIFY(!settings.value(QStringLiteral("installID")).toString().isEmpty());

    // Switched off by the user, it stays off.
    QVERIFY(QFile::remove(home.autostartEntry()));
    heard.clear();
    QVERIFY2(home.startUp(&heard), heard.right(3000).constData());
    QVERIFY(!QFile::exists(home.autostartEntry()));
}

void TestFirstRun::toolRunsLeaveTheHomeAlone_data()
{
    // "FILE" stands for a path in the run's folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("board picture") << QStringList{"--snapshot", "FILE", "1"};
    QTest::newRow("board picture, glued") << QStringList{"--snapshot=FILE", "0.5"};
    QTest::newRow("board picture with a demo") << QStringList{"--demo", "--snapshot", "FILE", "1"};
    QTest::newRow("settings picture") << QStringList{"--settings-snapshot", "FILE"};
    QTest::newRow("picker picture") << QStringList{"--picker-snapshot", "FILE"};
    QTest::newRow("welcome picture") << QStringList{"--welcome-snapshot", "FILE"};
    QTest::newRow("touch bar picture") << QStringList{"--touchbar-snapshot", "FILE"};
    QTest::newRow("board test") << QStringList{"--board-test", "FILE"};
    QTest::newRow("dump") << QStringList{"--dump"};
    QTest::newRow("nearby") << QStringList{"--nearby", "50.08", "14.43"};
    QTest::newRow("train check") << QStringList{"--train-test"};
    QTest::newRow("spoken board") << QStringList{"--speech-test"};
    QTest::newRow("tray line") << QStringList{"--status-item"};
}

void TestFirstRun::toolRunsLeaveTheHomeAlone()
{
    QFETCH(QStringList, arguments);
    Home home(*m_standin);
    QVERIFY(home.isReady());
    const QString picture = home.folder() + QStringLiteral("/picture.png");
    arguments.replaceInStrings(QStringLiteral("FILE"), picture);

    QProcess velbo;
    home.start(velbo, arguments);
    const bool finished = WorkProgress::waitForExit(velbo, {home.serviceId()});
    const QByteArray err = velbo.readAllStandardError();
    QVERIFY2(finished, err.right(3000).constData());
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(velbo.exitCode() == 0, err.right(3000).constData());
    if (arguments.join(u' ').contains(picture))
        QVERIFY2(QFile::exists(picture), err.right(3000).constData());
    // No first run used up, no login item, no identifier. The store keeps
    // the time zones the service told it of, as every refresh does; nothing
    // else is written.
    const QStringList files = home.configFiles();
    QFile file(home.settingsFile());
    const QByteArray stored = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QVERIFY2(files.isEmpty() || files == QStringList{identifier + ".conf"}, qPrintable(files.join(u' ')));
    QSettings settings(home.settingsFile(), QSettings::IniFormat);
    QStringList keys = settings.allKeys();
    keys.removeAll(QStringLiteral("timeZones"));
    QVERIFY2(keys.isEmpty(), stored.constData());
}

void TestFirstRun::settingsThatKeepNothingDecideNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("larger than settings can be") << QStringLiteral("large");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("not readable") << QStringLiteral("unreadable");
    QTest::newRow("its lock a folder") << QStringLiteral("lock folder");
}

void TestFirstRun::settingsThatKeepNothingDecideNothing()
{
    QFETCH(QString, kind);
    Home home(*m_standin);
    QVERIFY(home.isReady());
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(home.settingsFile()));
    } else if (kind == u"lock folder") {
        QVERIFY(QDir().mkpath(home.settingsFile() + QStringLiteral(".lock")));
    } else {
        QFile file(home.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == u"large" ? QByteArray(1100 * 1024, 'a') : QByteArray("[General]\nstopID=x\n"));
        file.close();
        if (kind == u"unreadable") {
            QVERIFY(file.setPermissions(QFileDevice::Permissions()));
            // Root reads every file: the home goes to a user who cannot.
            if (::geteuid() == 0)
                QVERIFY(home.runAs(nobody));
        }
    }
    // Twice: a decision that could not be kept would be taken again.
    for (int start = 1; start <= 2; ++start) {
        QByteArray heard;
        QVERIFY2(home.startUp(&heard), heard.right(3000).constData());
        QVERIFY2(heard.contains("settings file") || heard.contains("could not read settings")
                     || heard.contains("settings lock"),
                 heard.right(3000).constData());
        QVERIFY2(!heard.contains("start-up: welcome shown"), qPrintable(QStringLiteral("start %1").arg(start)));
        QVERIFY2(!QFile::exists(home.autostartEntry()), qPrintable(QStringLiteral("start %1").arg(start)));
        const QStringList expected = kind.contains(u"folder") ? QStringList() : QStringList{identifier + ".conf"};
        QStringList files = home.configFiles();
        // Stopped by a signal while it held the settings' lock, it leaves the
        // lock behind: stale, as the next start sees by its process being gone.
        const QString lock = identifier + QStringLiteral(".conf.lock");
        if (files.contains(lock)) {
            QFile held(home.settingsFile() + QStringLiteral(".lock"));
            const qint64 holder = held.open(QIODevice::ReadOnly) ? held.readLine().trimmed().toLongLong() : 0;
            if (holder > 0 && ::kill(pid_t(holder), 0) != 0 && errno == ESRCH)
                files.removeAll(lock);
        }
        QVERIFY2(files == expected, qPrintable(QStringLiteral("start %1: %2").arg(start).arg(files.join(u' '))));
    }
}

void TestFirstRun::firstStartAfterTheLanguageListMovedSpeaksIt()
{
    // Czech chosen by an earlier release, which kept the language list under
    // the other platform's name; the system speaks English.
    Home home(*m_standin);
    QVERIFY(home.isReady());
    {
        QFile file(home.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nlanguage=cs\nAppleLanguages=cs\n");
    }
    // The line is spoken 4 s after start-up, of whatever the store has then:
    // a run whose first answer came later (a loaded machine) names no
    // direction in either language and tells nothing of the language, so it
    // is run again.
    const auto spoken = [&home] {
        QString sentence;
        const auto hasDirection = [&sentence] {
            return sentence.contains(QStringLiteral(", směr ")) || sentence.contains(QStringLiteral(", towards "));
        };
        for (int run = 0; run < 10 && !hasDirection(); ++run) {
            QProcess velbo;
            home.start(velbo, {QStringLiteral("--speech-test")});
            WorkProgress::waitForExit(velbo, {home.serviceId()});
            // The stop's sentence: the departures after it move on with the
            // clock between two runs.
            sentence = QString::fromUtf8(velbo.readAllStandardOutput()).section(u'.', 0, 0);
        }
        return sentence;
    };
    const QString first = spoken();
    const QString second = spoken();
    QVERIFY(second.contains(QStringLiteral(", směr ")));
    QCOMPARE(first, second);

    // English for the same board, as a check that the line tells the two apart.
    QFile::remove(home.settingsFile());
    QVERIFY(spoken().contains(QStringLiteral(", towards ")));
}

QTEST_GUILESS_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
