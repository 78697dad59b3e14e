// What a per-user install writes besides its release folders: the link
// "current", which never replaces what the user keeps under that name, and
// the desktop menu's entry with its icon, made when a copy is moved in.
#include "DesktopEntry.h"
#include "LauncherEntry.h"
#include "MissingTool.h"
#include "MoveOffer.h"
#include "ReleaseFolder.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

namespace {

// Lays out a small release: program, marker file, two application icons and a tray icon. The
// contents differ from file to file, so a later comparison shows which one was copied. The folder
// comes back unchanged, so a caller can create and name it in one expression.
QString makeRelease(const QString &folder)
{
    TestFiles::write(folder + QStringLiteral("/bin/velbo"), "program");
    TestFiles::write(folder + u'/' + QLatin1String(ReleaseFolder::markerName), "release");
    TestFiles::write(folder + QStringLiteral("/share/icons/hicolor/48x48/apps/app.velbo.quay.png"), "icon 48");
    TestFiles::write(folder + QStringLiteral("/share/icons/hicolor/scalable/apps/app.velbo.quay.svg"), "<svg/>");
    // Lies in the same directory as the 48x48 application icon but under another name;
    // movedCopyGetsItsLauncherEntry relies on it to see that the copying goes by name and not by
    // directory.
    TestFiles::write(folder + QStringLiteral("/share/icons/hicolor/48x48/apps/velbo-arrow-symbolic.png"), "tray");
    return folder;
}

// Reads the value from the main group alone: the first header of another group ends the search, so
// an action's own Icon or Name cannot answer for the entry. The key must be followed directly by
// '=', so "Icon" does not match "Icon[cs]=". For "Icon=app.velbo.quay" the value starts at 4 + 1 =
// 5. A missing key gives nullopt, an empty value an empty string.
std::optional<QString> valueIn(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith('['))
            if (line != "[Desktop Entry]")
                return std::nullopt;
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return std::nullopt;
}

} // namespace

class TestInstallLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void currentNeverReplacesTheUsersOwn_data();
    void currentNeverReplacesTheUsersOwn();
    void movedCopyGetsItsLauncherEntry();
    void anotherProgramsLauncherEntryStays();
    void launcherEntryBelowAHomeNamedInOtherBytesThanUtf8();
    void iconsNeverWriteThroughWhatTheUserKeeps_data();
    void iconsNeverWriteThroughWhatTheUserKeeps();

private:
    MoveOffer::Services services(const QString &source);
    // Optional so that init() can replace it: a QTemporaryDir cannot be pointed at a new folder
    // once it is made.
    std::optional<QTemporaryDir> m_dir;
    // Filled by the launch function in services(), which records the program instead of starting
    // it.
    QStringList m_launched;
};

// Qt Test calls this before each test function and again before each data row. emplace() destroys
// the previous QTemporaryDir, which removes its folder, so no row finds what another one left.
void TestInstallLinks::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_launched.clear();
}

// "there" selects what is put at the link's place beforehand; "switched" is the expected return
// value and also decides which checks follow.
void TestInstallLinks::currentNeverReplacesTheUsersOwn_data()
{
    QTest::addColumn<QString>("there");
    QTest::addColumn<bool>("switched");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("our link") << "our link" << true;
    QTest::newRow("the user's file") << "file" << false;
    QTest::newRow("the user's folder") << "folder" << false;
    QTest::newRow("the user's link elsewhere") << "foreign link" << false;
    QTest::newRow("a FIFO") << "fifo" << false;
}

void TestInstallLinks::currentNeverReplacesTheUsersOwn()
{
    QFETCH(QString, there);
    QFETCH(bool, switched);
    const QString opt = m_dir->filePath(QStringLiteral("apps"));
    makeRelease(opt + QStringLiteral("/velbo-1.0"));
    makeRelease(opt + QStringLiteral("/velbo-2.0"));
    const QString current = opt + QStringLiteral("/current");
    // "nothing" matches no branch and leaves the place free. Our own link is relative and names a
    // release beside it, while the foreign one holds an absolute path to a folder that is no
    // release. Opening a FIFO that has no writer would block, so that row also shows that the name
    // is examined without being opened for reading.
    if (there == QLatin1String("our link"))
        QVERIFY(QFile::link(QStringLiteral("velbo-1.0"), current));
    else if (there == QLatin1String("file"))
        QVERIFY(TestFiles::write(current, "the user's notes\n"));
    else if (there == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(current + QStringLiteral("/mine")));
    else if (there == QLatin1String("foreign link"))
        QVERIFY(QFile::link(m_dir->path(), current));
    else if (there == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(current).constData(), 0600), 0);

    QString error;
    QCOMPARE(ReleaseFolder::switchCurrent(opt, QStringLiteral("velbo-2.0"), &error), switched);
    if (switched) {
        // symLinkTarget() gives an absolute path even for a relative link, so this holds whichever
        // way the new link is written.
        QCOMPARE(QFileInfo(current).symLinkTarget(), opt + QStringLiteral("/velbo-2.0"));
    } else {
        // The refusal has to name the path, so that the user can tell which item is in the way.
        QVERIFY(error.contains(current));
        if (there == QLatin1String("file"))
            QCOMPARE(TestFiles::read(current), QByteArray("the user's notes\n"));
        if (there == QLatin1String("folder"))
            QVERIFY(QFileInfo(current + QStringLiteral("/mine")).isDir());
        if (there == QLatin1String("foreign link"))
            QCOMPARE(QFileInfo(current).symLinkTarget(), m_dir->path());
    }
    // No temporary link is left behind either way.
    const QStringList hidden = QDir(opt)
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                                   .filter(QRegularExpression(QStringLiteral("^\\.")));
    // QDir::Hidden is needed to list names with a leading dot, and QDir::System to list links
    // whose target is missing. The releases and "current" have no leading dot and drop out in the
    // filter.
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));
}

// Real file operations with three replacements: the Trash, the launch and the quit. A test can
// thus move real folders below m_dir without starting a program or ending its own process. The
// launch function captures this object, so an offer must not outlive it.
MoveOffer::Services TestInstallLinks::services(const QString &source)
{
    MoveOffer::Services s;
    s.where.releaseFolder = source;
    s.where.bareBuild = false;
    // The source's parent counts as the downloads folder: ".../Downloads/velbo-3.0" gives
    // ".../Downloads".
    s.where.downloads = QFileInfo(source).path();
    s.files = ReleaseMove::system();
    // Deletes the folder outright, so a test run puts nothing into the real Trash of whoever runs
    // it.
    s.files.moveToTrash = [](const QString &path) { return QDir(path).removeRecursively(); };
    s.relauncher.launch = [this](const QString &program, const QStringList &) {
        m_launched << program;
        return true;
    };
    s.relauncher.quit = [] {};
    s.executable = source + QStringLiteral("/bin/velbo");
    s.desktopEntryId = QStringLiteral("app.velbo.quay");
    // Keeps the entry and the icons below the temporary folder instead of in the real desktop
    // menu.
    s.dataHome = m_dir->filePath(QStringLiteral("share"));
    return s;
}

void TestInstallLinks::movedCopyGetsItsLauncherEntry()
{
    const QString source = makeRelease(m_dir->filePath(QStringLiteral("Downloads/velbo-3.0")));
    const QString opt = m_dir->filePath(QStringLiteral("opt/velbo"));
    MoveOffer offer(MoveOffer::Asked{false, opt}, services(source));
    offer.moveNow();
    // The relaunch uses the versioned folder, unlike the menu entry checked below, which goes
    // through "current". The comparison follows moveNow() without waiting, so the move and the
    // launch have to be done when it returns.
    QCOMPARE(m_launched, QStringList{opt + QStringLiteral("/velbo-3.0/bin/velbo")});

    const QString entry = m_dir->filePath(QStringLiteral("share/applications/app.velbo.quay.desktop"));
    const QByteArray text = TestFiles::read(entry);
    // It starts the install through "current", so an update keeps it working;
    // never the download copy, which went to the Trash.
    const auto program = DesktopEntry::programIn(text);
    // Has to come before the dereference below; when no program is found, the failure prints the
    // entry's text.
    QVERIFY2(program, text.constData());
    QCOMPARE(QFile::decodeName(*program), opt + QStringLiteral("/current/bin/velbo"));
    // exists() follows links, so this also shows that "current" was made and leads to a release
    // with its program in place.
    QVERIFY(QFileInfo::exists(QFile::decodeName(*program)));
    // A theme name and not a path: the desktop looks it up among the icon files checked below.
    QCOMPARE(valueIn(text, "Icon"), QStringLiteral("app.velbo.quay"));
    QVERIFY(text.contains("[Desktop Action settings]"));
    // The release's application icons, at their places in the theme.
    QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("share/icons/hicolor/48x48/apps/app.velbo.quay.png"))),
             QByteArray("icon 48"));
    QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("share/icons/hicolor/scalable/apps/app.velbo.quay.svg"))),
             QByteArray("<svg/>"));
    QVERIFY(
        !QFileInfo::exists(m_dir->filePath(QStringLiteral("share/icons/hicolor/48x48/apps/velbo-arrow-symbolic.png"))));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        VELBO_MISSING_TOOL("desktop-file-validate is not installed (desktop-file-utils)");
    QProcess validate;
    validate.start(validator, {entry});
    QVERIFY(validate.waitForFinished());
    const QByteArray report = validate.readAllStandardOutput() + validate.readAllStandardError();
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    QVERIFY2(validate.exitCode() == 0 && report.isEmpty(), report.constData());
}

void TestInstallLinks::anotherProgramsLauncherEntryStays()
{
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/other %U\n";
    const QString entry = m_dir->filePath(QStringLiteral("share/applications/app.velbo.quay.desktop"));
    QVERIFY(TestFiles::write(entry, foreign));
    const QString source = makeRelease(m_dir->filePath(QStringLiteral("Downloads/velbo-3.0")));
    const auto failure =
        LauncherEntry::install(m_dir->filePath(QStringLiteral("share")), QStringLiteral("app.velbo.quay"), source,
                               "/opt/velbo/current/bin/velbo");
    // Tests the optional first: a nullopt here would mean that the foreign entry had been
    // overwritten without a word.
    QVERIFY(failure && failure->contains(entry));
    QCOMPARE(TestFiles::read(entry), foreign);

    // Ours, from an earlier install, is replaced.
    QVERIFY(TestFiles::write(entry, LauncherEntry::text(QStringLiteral("app.velbo.quay"), "/home/u/.local/bin/velbo")));
    // The earlier entry starts a program in another folder, so an entry is recognised as ours
    // without naming the path now being installed.
    QCOMPARE(LauncherEntry::install(m_dir->filePath(QStringLiteral("share")), QStringLiteral("app.velbo.quay"), source,
                                    "/opt/velbo/current/bin/velbo"),
             std::nullopt);
    QCOMPARE(DesktopEntry::programIn(TestFiles::read(entry)),
             std::optional(QByteArray("/opt/velbo/current/bin/velbo")));
}

// The entry goes below the home the environment names, byte for byte; what
// stands there is looked at as everywhere else.
void TestInstallLinks::launcherEntryBelowAHomeNamedInOtherBytesThanUtf8()
{
    namespace fs = std::filesystem;
    // Built with std::filesystem, which keeps a path as plain bytes; a QString could not hold the
    // name added next.
    const fs::path homes = QFile::encodeName(m_dir->filePath(QStringLiteral("bytehomes"))).toStdString();
    // The three escaped bytes encode the surrogate U+D800, which valid UTF-8 excludes. The literal
    // is split because a hex escape takes in every hex digit after it: "\x80a" would be read as
    // the single value 0x80a.
    const fs::path home = homes
        / "ev\xed\xa0\x80"
          "a";
    const fs::path entry = home / ".local/share/applications/app.velbo.quay.desktop";
    // Qt cannot name it to remove it with the test's folder.
    const auto removeHomes = qScopeGuard([&homes] {
        // The overload with an error code does not throw on a file error; an exception leaving the
        // guard's destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(homes, ignored);
    });
    QVERIFY(fs::create_directories(entry.parent_path()));
    const std::string foreign = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/other %U\n";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // install() looks at it.
    std::ofstream(entry) << foreign;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        // A null array means that the variable was unset, which differs from set but empty. This
        // guard was made after removeHomes and so runs before it.
        if (oldData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    });
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qunsetenv("XDG_DATA_HOME");
    const QString source = makeRelease(m_dir->filePath(QStringLiteral("Downloads/velbo-3.0")));
    // dataHome() is evaluated anew at each call, after the environment was changed above.
    const auto install = [&source] {
        return LauncherEntry::install(LauncherEntry::dataHome(), QStringLiteral("app.velbo.quay"), source,
                                      "/opt/velbo/current/bin/velbo");
    };

    const auto failure = install();
    QVERIFY(failure && failure->contains(QStringLiteral("another program's entry")));
    // remove() returns true only if something was there, so this also shows that the refused
    // install left the entry in place.
    QVERIFY(fs::remove(entry));
    QCOMPARE(install(), std::nullopt);
    std::ifstream written(entry);
    const std::string text{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    QCOMPARE(DesktopEntry::programIn(QByteArray::fromStdString(text)),
             std::optional(QByteArray("/opt/velbo/current/bin/velbo")));
    // Had the name passed through a lossy conversion, a second home with replacement characters
    // would stand beside the first.
    QCOMPARE(std::distance(fs::directory_iterator(homes), fs::directory_iterator()), std::ptrdiff_t(1));
}

// "replaced" covers two things: install() reports no failure, and the icon then holds the new
// release's bytes.
void TestInstallLinks::iconsNeverWriteThroughWhatTheUserKeeps_data()
{
    QTest::addColumn<QString>("there");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("our icon of an earlier install") << "file" << true;
    QTest::newRow("a link to the user's notes") << "link" << false;
    QTest::newRow("a dangling link") << "dangling" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a FIFO") << "fifo" << false;
}

// As with the entry: what the user keeps at an icon's place is left as it
// is, with the reason; the entry and the other icons are still written.
void TestInstallLinks::iconsNeverWriteThroughWhatTheUserKeeps()
{
    QFETCH(QString, there);
    QFETCH(bool, replaced);
    const QString share = m_dir->filePath(QStringLiteral("share"));
    const QString icon = share + QStringLiteral("/icons/hicolor/48x48/apps/app.velbo.quay.png");
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(TestFiles::write(notes, "the user's notes\n"));
    // Neither link() nor mkfifo() creates missing parent folders.
    QVERIFY(QDir().mkpath(QFileInfo(icon).path()));
    if (there == QLatin1String("file"))
        QVERIFY(TestFiles::write(icon, "icon of 2.0"));
    else if (there == QLatin1String("link"))
        QVERIFY(QFile::link(notes, icon));
    else if (there == QLatin1String("dangling"))
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere.png")), icon));
    else if (there == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(icon));
    else if (there == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(icon).constData(), 0600), 0);
    // lstat() describes a link itself instead of its target. In the "nothing" row it fails and
    // leaves the zeros, which are not used because that row returns early.
    struct stat before
    {};
    ::lstat(QFile::encodeName(icon).constData(), &before);

    const QString source = makeRelease(m_dir->filePath(QStringLiteral("Downloads/velbo-3.0")));
    const auto failure =
        LauncherEntry::install(share, QStringLiteral("app.velbo.quay"), source, "/opt/velbo/current/bin/velbo");
    QCOMPARE(failure == std::nullopt, replaced);
    // Checked in refused rows too: one icon that cannot be written must not hold up the entry or
    // the other icon.
    QVERIFY(TestFiles::read(share + QStringLiteral("/applications/app.velbo.quay.desktop")).contains("Exec="));
    QCOMPARE(TestFiles::read(share + QStringLiteral("/icons/hicolor/scalable/apps/app.velbo.quay.svg")),
             QByteArray("<svg/>"));
    QCOMPARE(TestFiles::read(notes), QByteArray("the user's notes\n"));
    if (replaced) {
        QCOMPARE(TestFiles::read(icon), QByteArray("icon 48"));
        return;
    }
    QVERIFY2(failure->contains(icon) && failure->contains(QLatin1String("left as it is")), qPrintable(*failure));
    struct stat after
    {};
    QCOMPARE(::lstat(QFile::encodeName(icon).constData(), &after), 0);
    // The inode number shows that the item was not swapped for another, and the mode includes the
    // file type, so a link that became a plain file would be noticed.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // Writing through the dangling link would have created its target.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("nowhere.png"))));
}

QTEST_MAIN(TestInstallLinks)
#include "tst_installlinks.moc"
