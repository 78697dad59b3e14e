// Every tool that writes a file, run as a user runs it, against every kind
// of thing that can stand at its path: a file or a new path is replaced
// whole, our own link keeps pointing at what it pointed at, a device or FIFO
// survives as what it is, and everything else (another user's file behind
// our link included) stays untouched with one line that names the path and
// the reason. The tools that fill a folder follow the same rules for the
// folder. The settings file follows them too, except that a device or FIFO
// is refused rather than written; so is a lock beside it that is no file,
// and a settings file far too large to be ours.
#include "FolderEntries.h"
#include "MissingTool.h"
#include "ParallelRows.h"
#include "TestFiles.h"
#include "WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

enum class Target {
    newPath,
    existingFile,
    ourLink,
    foreignLink,
    linkToForeignFile, // our link (root's, as the test runs as root) to a file of nobody's
    danglingLink,      // our link to a path where nothing is yet
    device,
    fifoWithReader,
    fifoWithoutReader,
    socket,
    folder,
    readOnlyFolder,
    newlineInName, // a folder whose name holds a line break
};

bool needsRoot(Target target)
{
    return target == Target::foreignLink || target == Target::linkToForeignFile || target == Target::device;
}

// How a path with a line break is shown in a log line.
QString escaped(const QString &path)
{
    return u'"' + QString(path).replace(u'\n', QStringLiteral("\\n")) + u'"';
}

uid_t ownerOf(const QString &path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

const QByteArray before("[General]\nnote=what was there before\n");
constexpr uid_t nobody = 65534;

mode_t typeOf(const QString &path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// The reading end of a FIFO, drained on a thread of its own so that a writer
// is never held up by a full pipe. It holds a writing end itself until
// finish(), so the reader sees the end only once the test is done with it.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        m_read = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_write = m_read < 0 ? -1 : ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (m_read < 0 || m_write < 0)
            return;
        ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) & ~O_NONBLOCK);
        m_thread = std::thread([this] {
            char buffer[65536];
            ssize_t n = 0;
            while ((n = ::read(m_read, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
                if (n > 0)
                    m_bytes.append(buffer, n);
            }
        });
    }
    ~FifoReader() { finish(); }

    bool isValid() const { return m_thread.joinable(); }

    QByteArray finish()
    {
        if (m_write >= 0)
            ::close(std::exchange(m_write, -1));
        if (m_thread.joinable())
            m_thread.join();
        if (m_read >= 0)
            ::close(std::exchange(m_read, -1));
        return m_bytes;
    }

private:
    int m_read = -1;
    int m_write = -1;
    QByteArray m_bytes;
    std::thread m_thread;
};

struct Run
{
    int exitCode = -1;
    QByteArray errors;
};

// A home, and a config home when not empty, named in bytes that need not be
// UTF-8.
struct HomesInBytes
{
    QByteArray home;
    QByteArray configHome;
};

// `bytes` as printf's format spells them, every byte in octal.
QString printfOctal(const QByteArray &bytes)
{
    QString octal;
    for (const char c : bytes)
        octal += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QChar(u'0'));
    return octal;
}

} // namespace

Q_DECLARE_METATYPE(Target)

class TestOutputFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void tools_data();
    void tools();
    void folderTools_data();
    void folderTools();
    void settingsFile_data();
    void settingsFile();
    void settingsLock_data();
    void settingsLock();
    void largeSettingsFile();
    void namesInAnyBytes_data();
    void namesInAnyBytes();
    void settingsBelowAHomeNamedInOtherBytesThanUtf8_data();
    void settingsBelowAHomeNamedInOtherBytesThanUtf8();

private:
    // Lays out what the row asks for at `path` (for a tool that writes a
    // folder, links lead to a folder); false when this machine cannot make it.
    bool prepare(Target target, QString &path, bool forFolder = false);
    // The executable with a home of the test's own; the settings in
    // `configHome` (the home's config folder when empty). With `inBytes`,
    // its home and config home instead, set by a shell: QProcess would spell
    // them as UTF-8.
    Run run(const QStringList &arguments, bool asNobody, const QString &configHome = QString(),
            const std::optional<HomesInBytes> &inBytes = std::nullopt);
    // The application's own start (a tool run writes no settings), stopped
    // once its start-up has run: status 0 when it got that far.
    Run start(bool asNobody, const QString &configHome);

    std::optional<QTemporaryDir> m_dir;
    QString m_linkTarget;
    std::unique_ptr<FifoReader> m_reader;
    std::unique_ptr<TestFiles::Socket> m_socket;
};

void TestOutputFiles::initTestCase()
{
    if (::geteuid() != 0)
        qInfo("not root: the rows that need root (a foreign link, a device node) are skipped");
}

void TestOutputFiles::init()
{
    m_reader.reset();
    m_socket.reset();
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // Another user (the read-only rows run as nobody) must reach the files.
    QVERIFY(QFile::setPermissions(m_dir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup));
    m_linkTarget = m_dir->filePath(QStringLiteral("target"));
}

bool TestOutputFiles::prepare(Target target, QString &path, bool forFolder)
{
    path = m_dir->filePath(QStringLiteral("out"));
    const QByteArray name = QFile::encodeName(path);
    const auto makeLinkTarget = [&] {
        return forFolder ? QDir().mkpath(m_linkTarget) : TestFiles::write(m_linkTarget, before);
    };
    switch (target) {
    case Target::newPath:
        return true;
    case Target::existingFile:
        return TestFiles::write(path, before);
    case Target::ourLink:
    case Target::foreignLink:
        if (!makeLinkTarget() || !QFile::link(m_linkTarget, path))
            return false;
        return target == Target::ourLink || ::lchown(name.constData(), nobody, nobody) == 0;
    case Target::linkToForeignFile:
        return makeLinkTarget() && ::chown(QFile::encodeName(m_linkTarget).constData(), nobody, nobody) == 0
            && QFile::link(m_linkTarget, path);
    case Target::danglingLink:
        return QFile::link(m_linkTarget, path);
    case Target::device:
        // The numbers of /dev/null, in a folder of the test's own.
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Target::fifoWithReader:
        if (::mkfifo(name.constData(), 0666) != 0)
            return false;
        m_reader = std::make_unique<FifoReader>(path);
        return m_reader->isValid();
    case Target::fifoWithoutReader:
        return ::mkfifo(name.constData(), 0666) == 0;
    case Target::socket:
        m_socket = std::make_unique<TestFiles::Socket>(path);
        return m_socket->isBound();
    case Target::folder:
        return QDir().mkpath(path);
    case Target::readOnlyFolder: {
        const QString folder = m_dir->filePath(QStringLiteral("read-only"));
        if (forFolder) {
            // The folder to fill is there and read-only.
            path = folder;
            return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
        }
        path = folder + QStringLiteral("/out");
        // The file itself could be written; only the folder is read-only.
        return QDir().mkpath(folder) && TestFiles::write(path, before)
            && ::chmod(QFile::encodeName(path).constData(), 0666) == 0
            && ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
    }
    case Target::newlineInName:
        path = m_dir->filePath(QStringLiteral("out\nline"));
        return QDir().mkpath(path);
    }
    return false;
}

Run TestOutputFiles::start(bool asNobody, const QString &configHome)
{
    return run({}, asNobody, configHome);
}

Run TestOutputFiles::run(const QStringList &arguments, bool asNobody, const QString &configHome,
                         const std::optional<HomesInBytes> &inBytes)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/config"));
    ::chmod(QFile::encodeName(home).constData(), 0777);
    ::chmod(QFile::encodeName(home + QStringLiteral("/config")).constData(), 0777);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       configHome.isEmpty() ? home + QStringLiteral("/config") : configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
    // Nothing of the network: a service root on this machine that answers nothing.
    environment.insert(QStringLiteral("VELBO_SERVICE_ROOT"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_GB"));
    environment.remove(QStringLiteral("DISPLAY"));
    // Permission bits bind root nowhere: a read-only folder is only read-only
    // to someone else.
    if (asNobody && ::geteuid() == 0) {
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(126);
        });
    }
    const bool plainStart = arguments.isEmpty();
    if (plainStart)
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velbo.shell.launch.debug=true"));
    if (inBytes) {
        environment.remove(QStringLiteral("HOME"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    }
    process.setProcessEnvironment(environment);
    if (inBytes) {
        QString script = QStringLiteral("export HOME=\"$(printf '%1')\"; ").arg(printfOctal(inBytes->home));
        if (!inBytes->configHome.isEmpty())
            script +=
                QStringLiteral("export XDG_CONFIG_HOME=\"$(printf '%1')\"; ").arg(printfOctal(inBytes->configHome));
        script += QStringLiteral("exec \"$0\" \"$@\"");
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), script, QStringLiteral(VELBO_EXECUTABLE)} + arguments);
    } else if (arguments.value(0) == QLatin1String("/bin/sh")) {
        process.start(arguments.first(), arguments.mid(1));
    } else {
        process.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    }
    Run result;
    if (plainStart) {
        // Its start-up to the end, for as long as it works on it.
        const auto started = [&] {
            result.errors += process.readAllStandardError();
            return result.errors.contains("start-up: delayed modes");
        };
        process.waitForStarted(WorkProgress::hungMs);
        WorkProgress::waitWhileWorking([&] { return started() || process.state() == QProcess::NotRunning; },
                                       {QString::number(process.processId())});
        const bool wasStarted = started();
        process.terminate();
        if (!process.waitForFinished(WorkProgress::hungMs)) {
            process.kill();
            process.waitForFinished();
        }
        result.errors += process.readAllStandardError();
        result.exitCode = wasStarted ? 0 : -1;
        return result;
    }
    // A loaded machine may take minutes over a video: waited for as long as
    // the tool works.
    if (!WorkProgress::waitForExit(process))
        return result;
    result.errors = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

void TestOutputFiles::tools_data()
{
    QTest::addColumn<QStringList>("arguments"); // the path goes where "%1" stands
    QTest::addColumn<QByteArray>("magic");      // what the written bytes begin with
    QTest::addColumn<int>("magicAt");
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("failedStatus"); // how a run that could not write ends

    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const struct
    {
        const char *name;
        QStringList arguments;
        QByteArray magic;
        int magicAt;
        int failedStatus;
    } writers[] = {
        {"link preview", {QStringLiteral("--link-preview"), QStringLiteral("%1")}, png, 0, 1},
        {"link video", {QStringLiteral("--link-video"), QStringLiteral("%1")}, QByteArray("ftyp"), 4, 1},
        {"board test", {QStringLiteral("--board-test"), QStringLiteral("%1")}, png, 0, 1},
        {"touch bar", {QStringLiteral("--touchbar-snapshot"), QStringLiteral("%1")}, png, 0, 0},
        {"settings window", {QStringLiteral("--settings-snapshot"), QStringLiteral("%1")}, png, 0, 0},
        {"welcome window", {QStringLiteral("--welcome-snapshot"), QStringLiteral("%1")}, png, 0, 0},
        {"picker window", {QStringLiteral("--picker-snapshot"), QStringLiteral("%1")}, png, 0, 0},
        {"overlay", {QStringLiteral("--snapshot"), QStringLiteral("%1"), QStringLiteral("0")}, png, 0, 1},
    };
    const struct
    {
        const char *name;
        Target target;
    } targets[] = {
        {"new path", Target::newPath},
        {"existing file", Target::existingFile},
        {"our link", Target::ourLink},
        {"foreign link", Target::foreignLink},
        {"our link to another user's file", Target::linkToForeignFile},
        {"our dangling link", Target::danglingLink},
        {"device node", Target::device},
        {"FIFO with a reader", Target::fifoWithReader},
        {"FIFO without a reader", Target::fifoWithoutReader},
        {"socket", Target::socket},
        {"folder", Target::folder},
        {"read-only folder", Target::readOnlyFolder},
        {"folder with a line break in its name", Target::newlineInName},
    };
    for (const auto &writer : writers) {
        for (const auto &target : targets) {
            QTest::addRow("%s, %s", writer.name, target.name)
                << writer.arguments << writer.magic << writer.magicAt << target.target << writer.failedStatus;
        }
    }
}

void TestOutputFiles::tools()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, magic);
    QFETCH(int, magicAt);
    QFETCH(Target, target);
    QFETCH(int, failedStatus);
    if (needsRoot(target))
        VELBO_REQUIRE_ROOT("making a link of another user's, a file of another user's or a device node takes root");

    QString path;
    QVERIFY(prepare(target, path));
    arguments.replaceInStrings(QStringLiteral("%1"), path);
    const Run result = run(arguments, target == Target::readOnlyFolder);
    const QStringList failures =
        QString::fromUtf8(result.errors).split(u'\n').filter(QStringLiteral("could not write"));
    // A picture or video that could not be written is a failed run.
    QCOMPARE(result.exitCode, failures.isEmpty() ? 0 : failedStatus);

    const auto expectFailure = [&](const char *reason) {
        QVERIFY2(failures.size() == 1, result.errors.constData());
        const QString shownPath = path.contains(u'\n') ? escaped(path) : path;
        QVERIFY2(failures.first().contains(shownPath) && failures.first().contains(QLatin1String(reason)),
                 qPrintable(failures.first()));
    };
    const auto hasOutput = [&](const QByteArray &bytes) { return bytes.mid(magicAt, magic.size()) == magic; };

    switch (target) {
    case Target::newPath:
    case Target::existingFile:
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(path), mode_t(S_IFREG));
        QVERIFY(hasOutput(TestFiles::read(path)));
        break;
    case Target::ourLink:
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
        QCOMPARE(QFileInfo(path).symLinkTarget(), m_linkTarget);
        QVERIFY(hasOutput(TestFiles::read(m_linkTarget)));
        break;
    case Target::foreignLink:
        expectFailure("owned by another user");
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
        QCOMPARE(TestFiles::read(m_linkTarget), before);
        break;
    case Target::linkToForeignFile:
        expectFailure("a file owned by another user");
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
        QCOMPARE(TestFiles::read(m_linkTarget), before);
        QCOMPARE(ownerOf(m_linkTarget), nobody);
        break;
    case Target::danglingLink:
        // Ours: the file is made where it leads.
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
        QCOMPARE(typeOf(m_linkTarget), mode_t(S_IFREG));
        QVERIFY(hasOutput(TestFiles::read(m_linkTarget)));
        break;
    case Target::socket:
        expectFailure("socket");
        QCOMPARE(typeOf(path), mode_t(S_IFSOCK));
        break;
    case Target::newlineInName:
        expectFailure("folder");
        QCOMPARE(typeOf(path), mode_t(S_IFDIR));
        break;
    case Target::device: {
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        struct stat st
        {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        QCOMPARE(st.st_rdev, makedev(1, 3));
        break;
    }
    case Target::fifoWithReader:
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(path), mode_t(S_IFIFO));
        QVERIFY(hasOutput(m_reader->finish()));
        break;
    case Target::fifoWithoutReader:
        expectFailure("no reader");
        QCOMPARE(typeOf(path), mode_t(S_IFIFO));
        break;
    case Target::folder:
        expectFailure("folder");
        QCOMPARE(typeOf(path), mode_t(S_IFDIR));
        QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        break;
    case Target::readOnlyFolder:
        expectFailure("ermission denied");
        QCOMPARE(TestFiles::read(path), before);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("out")});
        break;
    }
    // Nothing was left beside the path: no temporary file, no work folder.
    const QStringList known{QStringLiteral("out"), QStringLiteral("target"), QStringLiteral("home"),
                            QStringLiteral("read-only"), QStringLiteral("out\nline")};
    for (const QString &name : QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY2(known.contains(name), qPrintable(name));
}

void TestOutputFiles::folderTools_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lastFile"); // the file a run that went through has written
    QTest::addColumn<Target>("target");
    const struct
    {
        const char *name;
        QStringList arguments;
        QString lastFile;
        bool fullRuns; // runs that go through: a gallery is slow, its files are tst_artexport's
    } writers[] = {
        {"asset export",
         {QStringLiteral("--export-assets"), QStringLiteral("%1")},
         QStringLiteral("manifest.json"),
         true},
        {"gallery", {QStringLiteral("--render-preview"), QStringLiteral("%1")}, QStringLiteral("dock-size.png"), false},
    };
    const struct
    {
        const char *name;
        Target target;
        bool goesThrough;
    } targets[] = {
        {"new path", Target::newPath, true},
        {"existing folder", Target::folder, true},
        {"our link", Target::ourLink, true},
        {"our dangling link", Target::danglingLink, true},
        {"foreign link", Target::foreignLink, false},
        {"file", Target::existingFile, false},
        {"device node", Target::device, false},
        {"FIFO", Target::fifoWithoutReader, false},
        {"socket", Target::socket, false},
        {"read-only folder", Target::readOnlyFolder, false},
    };
    for (const auto &writer : writers) {
        for (const auto &target : targets) {
            if (target.goesThrough && !writer.fullRuns && target.target != Target::newPath)
                continue;
            QTest::addRow("%s, %s", writer.name, target.name) << writer.arguments << writer.lastFile << target.target;
        }
    }
}

// The tools that fill a folder: made where nothing is, followed through our
// own links, and anything else told in one line, whatever number of files
// would have followed.
void TestOutputFiles::folderTools()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lastFile);
    QFETCH(Target, target);
    if (needsRoot(target))
        VELBO_REQUIRE_ROOT("making a link of another user's or a device node takes root");

    QString path;
    QVERIFY(prepare(target, path, true));
    arguments.replaceInStrings(QStringLiteral("%1"), path);
    const Run result = run(arguments, target == Target::readOnlyFolder);
    const QStringList failures =
        QString::fromUtf8(result.errors).split(u'\n').filter(QRegularExpression(QStringLiteral("could not")));
    QCOMPARE(result.exitCode, failures.isEmpty() ? 0 : 1);
    const auto expectFailure = [&](const char *reason) {
        QVERIFY2(failures.size() == 1, result.errors.constData());
        QVERIFY2(failures.first().contains(path) && failures.first().contains(QLatin1String(reason)),
                 qPrintable(failures.first()));
    };
    const auto isEmptyFolder = [](const QString &folder) {
        return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };

    switch (target) {
    case Target::newPath:
    case Target::folder:
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        QVERIFY(QFileInfo::exists(path + u'/' + lastFile));
        break;
    case Target::ourLink:
    case Target::danglingLink:
        QVERIFY2(failures.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
        QVERIFY(QFileInfo::exists(m_linkTarget + u'/' + lastFile));
        break;
    case Target::foreignLink:
        expectFailure("owned by another user");
        QVERIFY(isEmptyFolder(m_linkTarget));
        break;
    case Target::existingFile:
        expectFailure("could not create the folder");
        QVERIFY(failures.first().contains(QLatin1String("it is a file")));
        QCOMPARE(TestFiles::read(path), before);
        break;
    case Target::device:
    case Target::fifoWithoutReader:
    case Target::socket: {
        expectFailure("could not create the folder");
        const mode_t expected = target == Target::device ? S_IFCHR : target == Target::socket ? S_IFSOCK : S_IFIFO;
        QCOMPARE(typeOf(path), expected);
        break;
    }
    case Target::readOnlyFolder:
        expectFailure("ermission denied");
        QVERIFY(isEmptyFolder(path));
        break;
    case Target::linkToForeignFile:
    case Target::fifoWithReader:
    case Target::newlineInName:
        QFAIL("not a row of this table");
    }
}

void TestOutputFiles::settingsFile_data()
{
    QTest::addColumn<Target>("target");
    QTest::newRow("new path") << Target::newPath;
    QTest::newRow("existing file") << Target::existingFile;
    QTest::newRow("our link") << Target::ourLink;
    QTest::newRow("foreign link") << Target::foreignLink;
    QTest::newRow("our link to another user's file") << Target::linkToForeignFile;
    QTest::newRow("device node") << Target::device;
    QTest::newRow("FIFO with a reader") << Target::fifoWithReader;
    QTest::newRow("FIFO without a reader") << Target::fifoWithoutReader;
    QTest::newRow("socket") << Target::socket;
    QTest::newRow("folder") << Target::folder;
    QTest::newRow("read-only folder") << Target::readOnlyFolder;
}

// A start stores the install identifier: the settings' first write.
void TestOutputFiles::settingsFile()
{
    QFETCH(Target, target);
    if (needsRoot(target))
        VELBO_REQUIRE_ROOT("making a link of another user's, a file of another user's or a device node takes root");

    QString path;
    QVERIFY(prepare(target, path));
    // The settings file sits where the row put the path (a bare build's
    // domain is the executable's name).
    const QString config = QFileInfo(path).path();
    const QString conf = config + QStringLiteral("/velbo.conf");
    // rename() moves what is there itself: the link, the FIFO, the node.
    if (target != Target::newPath)
        QCOMPARE(::rename(QFile::encodeName(path).constData(), QFile::encodeName(conf).constData()), 0);
    const Run result = start(target == Target::readOnlyFolder, config);
    // Never held up, whatever the settings file is.
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = QString::fromUtf8(result.errors).split(u'\n');
    const QStringList refusals = lines.filter(QRegularExpression(QStringLiteral("settings file .* not a file")));
    const auto stored = [](const QByteArray &bytes) { return bytes.contains("installID="); };

    switch (target) {
    case Target::newPath:
    case Target::existingFile:
        QVERIFY2(refusals.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(conf), mode_t(S_IFREG));
        QVERIFY(stored(TestFiles::read(conf)));
        QCOMPARE(TestFiles::read(conf).contains("note=what was there before"), target == Target::existingFile);
        break;
    case Target::ourLink:
        QVERIFY2(refusals.isEmpty(), result.errors.constData());
        QCOMPARE(typeOf(conf), mode_t(S_IFLNK));
        QVERIFY(stored(TestFiles::read(m_linkTarget)));
        break;
    case Target::foreignLink:
    case Target::linkToForeignFile:
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals.first().contains(conf) && refusals.first().contains(QLatin1String("another user")));
        QCOMPARE(typeOf(conf), mode_t(S_IFLNK));
        QCOMPARE(TestFiles::read(m_linkTarget), before);
        if (target == Target::linkToForeignFile)
            QCOMPARE(ownerOf(m_linkTarget), nobody);
        break;
    case Target::device:
    case Target::fifoWithReader:
    case Target::fifoWithoutReader:
    case Target::socket:
    case Target::folder: {
        QVERIFY2(refusals.size() == 1, result.errors.constData());
        QVERIFY(refusals.first().contains(conf));
        const mode_t expected = target == Target::device ? S_IFCHR
            : target == Target::folder                   ? S_IFDIR
            : target == Target::socket                   ? S_IFSOCK
                                                         : S_IFIFO;
        QCOMPARE(typeOf(conf), expected);
        if (m_reader)
            QVERIFY(m_reader->finish().isEmpty());
        break;
    }
    case Target::readOnlyFolder:
        QVERIFY2(refusals.isEmpty(), result.errors.constData());
        QCOMPARE(TestFiles::read(conf), before);
        QVERIFY(lines.filter(QStringLiteral("could not")).join(u'\n').contains(conf));
        break;
    case Target::danglingLink:
    case Target::newlineInName:
        QFAIL("not a row of this table");
    }
}

void TestOutputFiles::settingsLock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("device node, two hours old") << QStringLiteral("device");
    QTest::newRow("socket") << QStringLiteral("socket");
    QTest::newRow("link to the user's file") << QStringLiteral("link");
}

// QLockFile's lock beside the settings file: as a FIFO it would hold the
// start for ever, and what looks stale to it (an old device node) it deletes.
// The start goes on with one line; nothing is saved and the lock stays.
void TestOutputFiles::settingsLock()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("device"))
        VELBO_REQUIRE_ROOT("making a device node takes root");
    const QString config = m_dir->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    const QString conf = config + QStringLiteral("/velbo.conf");
    const QString lock = conf + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lock);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QCOMPARE(::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        const struct timespec old[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), old, AT_SYMLINK_NOFOLLOW), 0);
    } else if (kind == QLatin1String("socket")) {
        m_socket = std::make_unique<TestFiles::Socket>(lock);
        QVERIFY(m_socket->isBound());
    } else {
        QVERIFY(TestFiles::write(m_linkTarget, before));
        QVERIFY(QFile::link(m_linkTarget, lock));
    }
    struct stat was
    {};
    QCOMPARE(::lstat(name.constData(), &was), 0);

    const Run result = start(false, config);
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = QString::fromUtf8(result.errors)
                                  .split(u'\n')
                                  .filter(QRegularExpression(QStringLiteral("^velbo.data.settings: settings lock")));
    QVERIFY2(lines.size() == 1, result.errors.constData());
    QVERIFY2(lines.first().contains(lock) && lines.first().contains(QLatin1String("changes are not saved")),
             qPrintable(lines.first()));
    QVERIFY(!TestFiles::read(conf).contains("installID="));
    struct stat is
    {};
    QCOMPARE(::lstat(name.constData(), &is), 0);
    QCOMPARE(is.st_ino, was.st_ino);
    QCOMPARE(is.st_mode, was.st_mode);
    QCOMPARE(is.st_rdev, was.st_rdev);
    if (kind == QLatin1String("link"))
        QCOMPARE(TestFiles::read(m_linkTarget), before);
}

// Far larger than any settings the program makes: refused before it is read,
// with one line, and left as it is.
void TestOutputFiles::largeSettingsFile()
{
    const QString config = m_dir->filePath(QStringLiteral("config"));
    const QString conf = config + QStringLiteral("/velbo.conf");
    QByteArray text = "[General]\nstopID=U1\n";
    while (text.size() <= 1024 * 1024)
        text += "key" + QByteArray::number(text.size()) + "=value\n";
    QVERIFY(TestFiles::write(conf, text));

    const Run result = start(false, config);
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = QString::fromUtf8(result.errors)
                                  .split(u'\n')
                                  .filter(QRegularExpression(QStringLiteral("^velbo.data.settings: ")));
    QVERIFY2(lines.size() == 1, result.errors.constData());
    QVERIFY2(lines.first().contains(conf) && lines.first().contains(QLatin1String("larger than settings can be")),
             qPrintable(lines.first()));
    QCOMPARE(TestFiles::read(conf), text);
}

void TestOutputFiles::namesInAnyBytes_data()
{
    // Each tool twice, into two names that differ only in bytes that are no
    // UTF-8: both must be written, each under its very bytes.
    QTest::addColumn<QStringList>("arguments"); // the name goes where "%1" stands
    QTest::addColumn<QByteArray>("written");    // what the name holds, as it holds it
    QTest::newRow("overlay") << QStringList{"--snapshot", "%1", "0"} << QByteArray();
    QTest::newRow("board test") << QStringList{"--board-test", "%1"} << QByteArray();
    QTest::newRow("asset export") << QStringList{"--export-assets", "%1"} << QByteArray("manifest.json");
}

void TestOutputFiles::namesInAnyBytes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, written);
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QList<QByteArray> names{QByteArray("a\xff\xfe.png"), QByteArray("a\xfe\xff.png")};
    const auto removeNames = qScopeGuard([&folder, &names] {
        for (const QByteArray &name : names)
            removeTree(folder + '/' + name);
    });
    for (const QByteArray &name : names) {
        // Handed over in its bytes, as a shell hands it: QProcess would spell
        // it as UTF-8.
        QString octal;
        for (const char c : name)
            octal += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QChar(u'0'));
        QStringList velbo = arguments;
        velbo.replaceInStrings(QStringLiteral("%1"), QStringLiteral("\"$(printf '%1')\"").arg(octal));
        const QString script = QStringLiteral("cd \"$1\" && exec \"$2\" %1").arg(velbo.join(u' '));
        const Run result = run(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                                           QStringLiteral("sh"), m_dir->path(), QStringLiteral(VELBO_EXECUTABLE)},
                               false);
        QVERIFY2(result.exitCode == 0, result.errors.constData());
        struct stat st
        {};
        const QByteArray path = folder + '/' + name + (written.isEmpty() ? QByteArray() : '/' + written);
        QVERIFY2(::stat(path.constData(), &st) == 0, path.toHex().constData());
        QVERIFY(S_ISREG(st.st_mode) && st.st_size > 0);
    }
    // Nothing else: no name with U+FFFD in place of the bytes.
    QList<QByteArray> found = entriesOf(folder);
    found.removeAll(QByteArray("home"));
    QList<QByteArray> expected = names;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

void TestOutputFiles::settingsBelowAHomeNamedInOtherBytesThanUtf8_data()
{
    // Folders below one of the test's own, named in bytes.
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("configHome"); // empty: not set
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("lockInTheWay"); // a FIFO where the lock goes
    const QByteArray home("ev\xed\xa0\x80"
                          "a");
    const QByteArray conf = home + "/.config/velbo.conf";
    QTest::newRow("home") << home << QByteArray() << conf << false;
    QTest::newRow("home, a FIFO at the lock's place") << home << QByteArray() << conf << true;
    QTest::newRow("config home, made") << QByteArray("home") << QByteArray("config\xff")
                                       << QByteArray("config\xff/velbo.conf") << false;
    QTest::newRow("home in UTF-8, where it always was") << QByteArray("ev\xc4\x8d"
                                                                      "a")
                                                        << QByteArray()
                                                        << QByteArray("ev\xc4\x8d"
                                                                      "a/.config/velbo.conf")
                                                        << false;
}

// The settings and their lock are below the home (or config home) the
// environment names, byte for byte, and nowhere else: no folder beside it
// named with U+FFFD in place of the bytes.
void TestOutputFiles::settingsBelowAHomeNamedInOtherBytesThanUtf8()
{
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, settings);
    QFETCH(bool, lockInTheWay);
    namespace fs = std::filesystem;
    const QByteArray homes = QFile::encodeName(m_dir->filePath(QStringLiteral("homes")));
    const auto removeHomes = qScopeGuard([&homes] { removeTree(homes); });
    QVERIFY(fs::create_directories((homes + '/' + home).toStdString()));
    const QByteArray conf = homes + '/' + settings;
    const QByteArray lock = conf + ".lock";
    if (lockInTheWay) {
        QVERIFY(fs::create_directories(fs::path(conf.toStdString()).parent_path()));
        QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
    }

    const Run result =
        run({}, false, {},
            HomesInBytes{homes + '/' + home, configHome.isEmpty() ? QByteArray() : homes + '/' + configHome});
    QVERIFY2(result.exitCode == 0, result.errors.constData());

    QList<QByteArray> top{home};
    if (!configHome.isEmpty())
        top.append(configHome);
    std::sort(top.begin(), top.end());
    QCOMPARE(entriesOf(homes), top);
    const QByteArray folder = conf.left(conf.lastIndexOf('/'));
    const QByteArray name = conf.mid(folder.size() + 1);
    struct stat st
    {};
    if (lockInTheWay) {
        const QStringList lines =
            QString::fromUtf8(result.errors)
                .split(u'\n')
                .filter(QRegularExpression(QStringLiteral("^velbo.data.settings: settings lock")));
        QVERIFY2(lines.size() == 1, result.errors.constData());
        QVERIFY2(lines.first().contains(QLatin1String("changes are not saved")), qPrintable(lines.first()));
        QCOMPARE(entriesOf(folder), QList<QByteArray>{name + ".lock"});
        QVERIFY(::lstat(lock.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        return;
    }
    // Written, and nothing left beside it: the lock is let go and gone.
    QCOMPARE(entriesOf(folder), QList<QByteArray>{name});
    QVERIFY(::lstat(conf.constData(), &st) == 0 && S_ISREG(st.st_mode));
    std::ifstream file(conf.toStdString());
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    QVERIFY2(text.find("installID=") != std::string::npos, text.c_str());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each row waits on the executable, mostly idle (pictures are taken after
    // a delay): run as it is, the rows take minutes one after another.
    if (argc == 1) {
        return ParallelRows::run(QCoreApplication::applicationFilePath(), [](const QString &row) {
            return row.contains(QLatin1String("gallery")) || row.contains(QLatin1String("asset export"))
                || row.contains(QLatin1String("link video"));
        });
    }
    TestOutputFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_outputfiles.moc"
