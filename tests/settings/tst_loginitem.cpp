/*
 * Drives the login item through the real autostart file and checks both what it reports and what
 * it leaves on disk. Most tests build an XdgAutostartEntry in a fresh temporary config folder,
 * switch it directly or through LoginItem, then look at the file. The Exec value is decoded by a
 * parser written here, so a mistake in the product's own quoting cannot hide behind a matching
 * mistake in its reader. Two tests swap in a fake service to look at calls and logging alone.
 * Steps inside a test build on each other, as the file left by one step is the input of the next.
 */
#include "Defaults.h"
#include "FakeLoginItemService.h"
#include "LoginItem.h"
#include "MissingTool.h"
#include "ProgramPath.h"
#include "DesktopEntry.h"
#include "TestFiles.h"
#include "XdgAutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The Desktop Entry rules read back independently: the value's string
// escapes first, then the Exec quoting (\" \` \$ \\ inside double quotes),
// then %% for a percent sign. None for a value the rules do not allow.
std::optional<QStringList> parseExec(const QString &value)
{
    // The two layers must be undone in this order, outermost first. A dollar sign stands in the
    // file as \\$ inside quotes: this pass makes it \$, and the quoting pass below makes it $.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        // Stepping onto the escaped character here keeps it from being read again as the start of
        // another escape. A backslash at the very end has nothing to escape and makes the value
        // invalid.
        if (++i >= value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's':
            unescaped += u' ';
            break;
        case 'n':
            unescaped += u'\n';
            break;
        case 't':
            unescaped += u'\t';
            break;
        case 'r':
            unescaped += u'\r';
            break;
        case '\\':
            unescaped += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    QStringList arguments;
    QString current;
    // Kept apart from whether current is empty, so that "" counts as one empty argument while a
    // run of spaces adds none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                // Inside quotes a backslash may stand before these four characters and no others.
                // The index moves on first, so an escaped quote does not end the quoted part.
                if (++i >= unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                    return std::nullopt;
                current += unescaped[i];
            } else {
                current += c;
            }
        } else if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            // A quote may also open in the middle of an argument: a"b c"d is the one argument ab
            // cd.
            quoted = inArgument = true;
        } else if (QStringLiteral("\\`$'<>~|&;*?#()").contains(c)) {
            return std::nullopt; // reserved outside quotes
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The text ended inside quotes, so where the argument stops is unknown.
    if (quoted)
        return std::nullopt;
    // The last argument has no space after it to close it.
    if (inArgument)
        arguments.append(current);
    // Percent signs come last, once the arguments are split. For 100%%/%%f each pair gives one
    // sign, so the result is 100%/%f; a lone % or one before another character is refused.
    for (QString &argument : arguments) {
        QString plain;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%') {
                if (++i >= argument.size() || argument[i] != u'%')
                    return std::nullopt; // a field code: not ours
            }
            plain += argument[i];
        }
        argument = plain;
    }
    return arguments;
}

// Gives the raw value of the first Exec line, still escaped, for parseExec to decode. A file that
// cannot be opened or has no such line gives an empty string, which parseExec turns into an empty
// list and not into a failure, so callers must also check how many arguments came back.
QString execLine(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void onWritesAValidEntryThatRunsExactlyThePath_data();
    void onWritesAValidEntryThatRunsExactlyThePath();
    void pathsThatCannotBeWrittenAreRefused_data();
    void pathsThatCannotBeWrittenAreRefused();
    void offRemovesOnlyOurEntry();
    void onAndOffBelowAHomeNamedInOtherBytesThanUtf8();
    void hiddenOrForeignEntriesCountAsOff_data();
    void hiddenOrForeignEntriesCountAsOff();
    void whatStandsAtTheEntrysPath_data();
    void whatStandsAtTheEntrysPath();
    void execReadsBackAsTheProgram_data();
    void execReadsBackAsTheProgram();
    void followsTheInstallAcrossUpdatesAndMoves_data();
    void followsTheInstallAcrossUpdatesAndMoves();
    void failingWriteLogsExactlyOneLine();
    void failureTextIsLoggedAsData();
    void switchRunsEveryTime();
    void bareBuildHasNoLoginItem();

private:
    // Replaced before each test function and each data row. Dropping the old object deletes its
    // folder, so no entry carries over from one row to the next.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestLoginItem::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
}

// Each path but the plain one holds characters that mean something to the string escapes, the Exec
// quoting, the field codes or a shell, or that are not ASCII. There is no column for the expected
// result because it is the path itself. The read-back test further down uses the same rows.
void TestLoginItem::onWritesAValidEntryThatRunsExactlyThePath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain") << QByteArray("/usr/bin/velbo");
    QTest::newRow("spaces") << QByteArray("/home/jana/My Apps/velbo quay");
    QTest::newRow("double quote") << QByteArray("/opt/\"velbo\"/velbo");
    QTest::newRow("single quote") << QByteArray("/opt/it's/velbo");
    QTest::newRow("dollar") << QByteArray("/opt/$HOME/velbo");
    QTest::newRow("backquote") << QByteArray("/opt/`reboot`/velbo");
    QTest::newRow("backslash") << QByteArray("/opt/back\\slash/velbo");
    QTest::newRow("percent") << QByteArray("/opt/100%/%f %u/velbo");
    QTest::newRow("command separators") << QByteArray("/opt/a;b&&c|d>e<f/velbo");
    QTest::newRow("not ascii") << QByteArray("/home/jiří/Stažené/velbo");
}

void TestLoginItem::onWritesAValidEntryThatRunsExactlyThePath()
{
    QFETCH(QByteArray, path);
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), path, QStringLiteral("Velbo"));
    QVERIFY(!entry.isEnabled());
    // An empty optional means success; a failure would carry its text.
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QCOMPARE(entry.filePath(), m_config->path() + QStringLiteral("/autostart/app.velbo.quay.desktop"));
    QVERIFY(QFile::exists(entry.filePath()));
    QVERIFY(entry.isEnabled());

    const auto arguments = parseExec(execLine(entry.filePath()));
    QVERIFY(arguments);
    // Comparing the whole list also proves there is one argument. Without quoting, "/home/jana/My
    // Apps/velbo quay" would come back as three.
    QCOMPARE(*arguments, QStringList{QString::fromUtf8(path)});

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        VELBO_MISSING_TOOL("desktop-file-validate is not installed (desktop-file-utils)");
    QProcess validate;
    validate.start(validator, {entry.filePath()});
    // This also fails if the validator could not start or hangs past the default timeout. The exit
    // code below means something only once the process has ended.
    QVERIFY(validate.waitForFinished());
    const QByteArray report = validate.readAllStandardOutput() + validate.readAllStandardError();
    // The output must be empty too, so a warning that leaves the exit code at 0 still fails the
    // test.
    QVERIFY2(validate.exitCode() == 0 && report.isEmpty(), report.constData());
}

// Values that must not reach the file. Written raw, the newline row would add a second Exec line
// that starts /bin/sh; the bytes in the UTF-8 row cannot stand in a UTF-8 text at all.
void TestLoginItem::pathsThatCannotBeWrittenAreRefused_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("newline") << QByteArray("/opt/velbo\nExec=/bin/sh");
    QTest::newRow("tab") << QByteArray("/opt/vel\tbo");
    QTest::newRow("escape") << QByteArray("/opt/\x1b[31mvelbo");
    QTest::newRow("invalid utf-8") << QByteArray("/opt/\xff\xfe/velbo");
    QTest::newRow("empty") << QByteArray();
}

void TestLoginItem::pathsThatCannotBeWrittenAreRefused()
{
    QFETCH(QByteArray, path);
    // Checked at both levels: the encoder refuses the path, and the switch built on it turns that
    // into one log line and leaves no file behind.
    QCOMPARE(DesktopEntry::execValue(path), std::nullopt);
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), path, QStringLiteral("Velbo"));
    QStringList logged;
    LoginItem::set(true, entry, [&](const QString &line) { logged.append(line); });
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().startsWith(LoginItem::failurePrefix));
    QVERIFY(!QFile::exists(entry.filePath()));
    QVERIFY(!entry.isEnabled());
}

void TestLoginItem::offRemovesOnlyOurEntry()
{
    // This entry and the one named other below share folder and id, and so the same file. They
    // differ only in the program they start.
    XdgAutostartEntry ours(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo",
                           QStringLiteral("Velbo"));
    QCOMPARE(ours.setEnabled(true), std::nullopt);
    QCOMPARE(ours.setEnabled(false), std::nullopt);
    QVERIFY(!QFile::exists(ours.filePath()));
    QVERIFY(!ours.isEnabled());
    // Off again, with nothing there: still fine.
    QCOMPARE(ours.setEnabled(false), std::nullopt);

    // An entry of that name that starts another program is the user's own.
    XdgAutostartEntry other(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/other",
                            QStringLiteral("Velbo"));
    // This succeeds only because ours was removed first: switching on over another program's entry
    // is refused, as whatStandsAtTheEntrysPath expects.
    QCOMPARE(other.setEnabled(true), std::nullopt);
    // Leaving the foreign entry in place counts as success, since our login item is off either
    // way.
    QCOMPARE(ours.setEnabled(false), std::nullopt);
    QVERIFY(QFile::exists(ours.filePath()));
}

// The entry goes below the home the environment names, byte for byte, is
// read back from there and removed from there; nothing is made beside it.
void TestLoginItem::onAndOffBelowAHomeNamedInOtherBytesThanUtf8()
{
    namespace fs = std::filesystem;
    // A folder between the temporary one and the home, so that the count at the end sees anything
    // made beside the home.
    const fs::path homes = QFile::encodeName(m_config->filePath(QStringLiteral("homes"))).toStdString();
    // The three bytes after "ev" are not valid UTF-8, so a trip through QString would not give
    // them back. The literal is split because a is a hex digit and would otherwise be read as part
    // of the last escape.
    const fs::path home = homes
        / "ev\xed\xa0\x80"
          "a";
    // Qt cannot name it to remove it with the test's folder.
    const auto removeHomes = qScopeGuard([&homes] {
        // The overload with an error code does not throw, which matters in a guard that runs while
        // the scope is being left, also after a failed check.
        std::error_code ignored;
        fs::remove_all(homes, ignored);
    });
    // True only if a folder was really created, so this also proves the home was not there before.
    QVERIFY(fs::create_directories(home));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // A failed check returns early, so a guard puts the environment back for the tests that
    // follow. A null value means the variable was unset, which differs from set but empty.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    // Both variables must be in place before Defaults::configHome() is called below. With
    // XDG_CONFIG_HOME gone, the entry is expected in .config under HOME.
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qunsetenv("XDG_CONFIG_HOME");

    XdgAutostartEntry entry(Defaults::configHome(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo",
                            QStringLiteral("Velbo"));
    // Built from the raw bytes with std::filesystem, since a QString path could not name this
    // file.
    const fs::path file = home / ".config/autostart/app.velbo.quay.desktop";
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QVERIFY(fs::is_regular_file(file));
    QVERIFY(entry.isEnabled());
    QCOMPARE(entry.setEnabled(false), std::nullopt);
    // Looks at the name itself without following links, so a dangling link left behind would also
    // fail.
    QVERIFY(!fs::exists(fs::symlink_status(file)));
    QVERIFY(!entry.isEnabled());
    // If the name had been converted on the way, a second folder with the altered name would stand
    // next to the real home.
    QCOMPARE(std::distance(fs::directory_iterator(homes), fs::directory_iterator()), std::ptrdiff_t(1));
}

// These lines go at the end of the written entry, so the test relies on that text ending with a
// line break and still inside its main group.
void TestLoginItem::hiddenOrForeignEntriesCountAsOff_data()
{
    QTest::addColumn<QByteArray>("added");
    QTest::newRow("Hidden") << QByteArray("Hidden=true\n");
    QTest::newRow("switched off in the desktop's settings") << QByteArray("X-GNOME-Autostart-enabled=false\n");
}

void TestLoginItem::hiddenOrForeignEntriesCountAsOff()
{
    QFETCH(QByteArray, added);
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo",
                            QStringLiteral("Velbo"));
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QByteArray text = TestFiles::read(entry.filePath());
    // The desktop's own switch replaces ours, as its settings tool does.
    text.replace("X-GNOME-Autostart-enabled=true\n", "");
    QVERIFY(TestFiles::write(entry.filePath(), text + added));
    // The file was changed behind this object's back, so isEnabled() has to read it again rather
    // than remember the last switch.
    QVERIFY(!entry.isEnabled());
    // On again writes a fresh entry without the user's switch.
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QVERIFY(entry.isEnabled());

    // Any copy of ours counts: one since moved or updated starts this program too.
    XdgAutostartEntry moved(m_config->path(), QStringLiteral("app.velbo.quay"), "/opt/new/velbo",
                            QStringLiteral("Velbo"));
    QVERIFY(moved.isEnabled());
    // The file still names /usr/bin/velbo. Another folder with the same program name was accepted
    // above; another program name in the same folder is not.
    XdgAutostartEntry other(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/other",
                            QStringLiteral("Velbo"));
    QVERIFY(!other.isEnabled());
}

// The columns follow the order of the test: the state as found, then switching on, then switching
// off whatever that left. In the "nothing" row, off therefore removes the entry that on has just
// made. Off also works where a foreign thing stands, as nothing of ours is on; the link to our
// launcher reads as on but is not ours to remove, so there off is refused.
void TestLoginItem::whatStandsAtTheEntrysPath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readsOn");
    QTest::addColumn<bool>("onWorks");
    QTest::addColumn<bool>("offWorks");

    QTest::newRow("nothing") << "nothing" << false << true << true;
    QTest::newRow("our entry") << "ours" << true << true << true;
    QTest::newRow("another program's entry") << "foreign" << false << false << true;
    QTest::newRow("link to our launcher entry") << "link to launcher" << true << true << false;
    QTest::newRow("link to a notes file") << "link to notes" << false << false << true;
    QTest::newRow("dangling link") << "dangling link" << false << false << true;
    QTest::newRow("device node") << "device" << false << false << true;
    QTest::newRow("FIFO with a reader") << "fifo with reader" << false << false << true;
    QTest::newRow("FIFO without a reader") << "fifo" << false << false << true;
    QTest::newRow("folder") << "folder" << false << false << true;
}

// Only our own regular entry is ever replaced or removed; nothing blocks,
// and a refusal is one line that names the path.
void TestLoginItem::whatStandsAtTheEntrysPath()
{
    QFETCH(QString, kind);
    QFETCH(bool, readsOn);
    QFETCH(bool, onWorks);
    QFETCH(bool, offWorks);
    if (kind == QLatin1String("device"))
        VELBO_REQUIRE_ROOT("making a device node takes root");

    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo",
                            QStringLiteral("Velbo"));
    const QString path = entry.filePath();
    const QByteArray name = QFile::encodeName(path);
    // The autostart folder is made by hand because most kinds are put in place before the entry
    // has ever been switched on.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QString launcher = m_config->filePath(QStringLiteral("launcher.desktop"));
    const QString notes = m_config->filePath(QStringLiteral("notes.txt"));
    // A launcher has a second group with an Exec line of its own that passes an argument. The
    // entry must still read as a plain start of our program.
    const QByteArray launcherText = entry.entryText(*DesktopEntry::execValue("/usr/bin/velbo"))
        + "Actions=settings;\n\n[Desktop Action settings]\nName=Settings\nExec=/usr/bin/velbo --settings\n";
    QVERIFY(TestFiles::write(launcher, launcherText));
    QVERIFY(TestFiles::write(notes, "my notes\n"));
    const QByteArray foreignText = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/other --flag\n";
    int reader = -1;
    if (kind == QLatin1String("ours"))
        QCOMPARE(entry.setEnabled(true), std::nullopt);
    else if (kind == QLatin1String("foreign"))
        QVERIFY(TestFiles::write(path, foreignText));
    else if (kind == QLatin1String("link to launcher"))
        QVERIFY(QFile::link(launcher, path));
    else if (kind == QLatin1String("link to notes"))
        QVERIFY(QFile::link(notes, path));
    else if (kind == QLatin1String("dangling link"))
        QVERIFY(QFile::link(m_config->filePath(QStringLiteral("gone.desktop")), path));
    else if (kind == QLatin1String("device"))
        QCOMPARE(::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    else if (kind.startsWith(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    // Without O_NONBLOCK this open would wait for a writer. With a reader held open, opening the
    // FIFO for writing would succeed, so the refusal cannot depend on that open failing.
    if (kind == QLatin1String("fifo with reader"))
        QVERIFY((reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK)) >= 0);

    // Must come before the switching below, which can change what stands at the path.
    QCOMPARE(entry.isEnabled(), readsOn);
    // A failed check in here returns from the lambda alone: the test is marked as failed but goes
    // on to the next step.
    const auto expectOutcome = [&](bool on, bool works) {
        QStringList logged;
        LoginItem::set(on, entry, [&](const QString &line) { logged.append(line); });
        if (works) {
            QVERIFY2(logged.isEmpty(), qPrintable(logged.join(u'\n')));
        } else {
            QCOMPARE(logged.size(), 1);
            QVERIFY(logged.first().contains(path));
        }
    };
    expectOutcome(true, onWorks);
    expectOutcome(false, offWorks);

    // What was someone else's is as it was.
    if (kind == QLatin1String("foreign"))
        QCOMPARE(TestFiles::read(path), foreignText);
    // Asks about the link itself, so this holds for the dangling one too. Replacing the link with
    // a regular file would fail here.
    if (kind.startsWith(QLatin1String("link")) || kind == QLatin1String("dangling link"))
        QVERIFY(QFileInfo(path).isSymLink());
    // Checked for every kind: a write through a link would change its target, and through the
    // dangling link it would create gone.desktop.
    QCOMPARE(TestFiles::read(launcher), launcherText);
    QCOMPARE(TestFiles::read(notes), QByteArray("my notes\n"));
    QVERIFY(!QFile::exists(m_config->filePath(QStringLiteral("gone.desktop"))));
    struct stat st
    {};
    // lstat does not follow links, so the type tested below is that of the thing at the path
    // itself.
    const bool there = ::lstat(name.constData(), &st) == 0;
    if (kind == QLatin1String("device"))
        QVERIFY(there && S_ISCHR(st.st_mode));
    if (kind.startsWith(QLatin1String("fifo")))
        QVERIFY(there && S_ISFIFO(st.st_mode));
    if (kind == QLatin1String("folder"))
        QVERIFY(there && S_ISDIR(st.st_mode));
    // Held open until now so that the FIFO had its reader during both switches.
    if (reader >= 0)
        ::close(reader);
}

void TestLoginItem::execReadsBackAsTheProgram_data()
{
    onWritesAValidEntryThatRunsExactlyThePath_data();
}

// The round trip through the product's own encoder and decoder, where the earlier test used the
// parser above. The encoded value is dereferenced without a check, so a path that execValue
// refuses must not be added to the shared rows.
void TestLoginItem::execReadsBackAsTheProgram()
{
    QFETCH(QByteArray, path);
    QCOMPARE(DesktopEntry::programOf(*DesktopEntry::execValue(path)), std::optional(path));
    QCOMPARE(DesktopEntry::programOf(QStringLiteral("/usr/bin/velbo")), std::optional(QByteArray("/usr/bin/velbo")));
    // Arguments or field codes: not a plain start of a program.
    QCOMPARE(DesktopEntry::programOf(QStringLiteral("/usr/bin/velbo --settings")), std::nullopt);
    QCOMPARE(DesktopEntry::programOf(QStringLiteral("\"/usr/bin/velbo\" %U")), std::nullopt);
    QCOMPARE(DesktopEntry::programOf(QStringLiteral("velbo %f")), std::nullopt);
}

void TestLoginItem::followsTheInstallAcrossUpdatesAndMoves_data()
{
    // What an entry of ours names when this install starts, and whether the
    // start points it at the install's "current" path.
    QTest::addColumn<QString>("named");
    // Whether a row is rewritten follows from how the test lays out the folders. The copy in kept
    // has a release marker but no "current" beside it, and the one in Downloads does not exist.
    // The program in usr/bin has no marker, and the one in other has a "current" link of its own,
    // so those two are left alone.
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("the current path") << "opt/current/bin/velbo" << false;
    QTest::newRow("the old version's folder, as /proc/self/exe gave it") << "opt/velbo-1.0/bin/velbo" << true;
    QTest::newRow("the new version's own folder") << "opt/velbo-1.1/bin/velbo" << true;
    QTest::newRow("the download copy, since trashed") << "Downloads/velbo-1.0/bin/velbo" << true;
    QTest::newRow("a copy still in the download folder") << "kept/velbo-1.0/bin/velbo" << true;
    QTest::newRow("a package's installed program") << "usr/bin/velbo" << false;
    QTest::newRow("another install's version folder") << "other/velbo-1.0/bin/velbo" << false;
}

// An update switches "current" under an enabled login item: it stays on and
// keeps starting the install, never the version that was replaced.
void TestLoginItem::followsTheInstallAcrossUpdatesAndMoves()
{
    QFETCH(QString, named);
    QFETCH(bool, rewritten);
    QTemporaryDir root;
    // Makes a folder look like an unpacked release: the program in bin and the marker file at the
    // top.
    const auto release = [&](const QString &folder) {
        QVERIFY(QDir().mkpath(root.filePath(folder + QStringLiteral("/bin"))));
        QVERIFY(TestFiles::write(root.filePath(folder + QStringLiteral("/bin/velbo")), "program"));
        QVERIFY(TestFiles::write(root.filePath(folder + u'/' + QLatin1String(ProgramPath::releaseMarker)), "release"));
    };
    release(QStringLiteral("opt/velbo-1.0"));
    release(QStringLiteral("kept/velbo-1.0"));
    release(QStringLiteral("other/velbo-1.0"));
    // The link target is relative, so it is resolved from the folder that holds the link:
    // opt/current leads to opt/velbo-1.0.
    QVERIFY(QFile::link(QStringLiteral("velbo-1.0"), root.filePath(QStringLiteral("opt/current"))));
    QVERIFY(QFile::link(QStringLiteral("velbo-1.0"), root.filePath(QStringLiteral("other/current"))));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("usr/bin"))));
    QVERIFY(TestFiles::write(root.filePath(QStringLiteral("usr/bin/velbo")), "program"));

    // Version 1.0 turned it on, naming what it was told to name.
    XdgAutostartEntry before(m_config->path(), QStringLiteral("app.velbo.quay"),
                             QFile::encodeName(root.filePath(named)), QStringLiteral("Velbo"));
    QCOMPARE(before.setEnabled(true), std::nullopt);

    // The update: 1.1 unpacked beside it, "current" switched in one rename.
    release(QStringLiteral("opt/velbo-1.1"));
    QVERIFY(QFile::link(QStringLiteral("velbo-1.1"), root.filePath(QStringLiteral("opt/.current-new"))));
    // The POSIX call replaces the old link itself in one step, whereas QFile::rename refuses a
    // target that exists.
    QCOMPARE(::rename(QFile::encodeName(root.filePath(QStringLiteral("opt/.current-new"))).constData(),
                      QFile::encodeName(root.filePath(QStringLiteral("opt/current"))).constData()),
             0);

    // 1.1 starts: it runs from its versioned folder, and names "current".
    const QByteArray running = QFile::encodeName(root.filePath(QStringLiteral("opt/velbo-1.1/bin/velbo")));
    // Swaps the version folder for the link: opt/velbo-1.1/bin/velbo becomes
    // opt/current/bin/velbo, a path that stays good after the next update.
    const QByteArray stable = ProgramPath::stable(running);
    QCOMPARE(stable, QFile::encodeName(root.filePath(QStringLiteral("opt/current/bin/velbo"))));
    XdgAutostartEntry after(m_config->path(), QStringLiteral("app.velbo.quay"), stable, QStringLiteral("Velbo"));
    // Already on before renewing, although in most rows the file names another path than this
    // entry does.
    QVERIFY(after.isEnabled());
    QStringList logged;
    LoginItem::renew(after, [&](const QString &line) { logged.append(line); });
    QVERIFY(logged.isEmpty());
    QVERIFY(after.isEnabled());
    const auto arguments = parseExec(execLine(after.filePath()));
    QVERIFY(arguments && arguments->size() == 1);
    // A row naming opt/velbo-1.0/bin/velbo must now name opt/current/bin/velbo, while
    // usr/bin/velbo must come back unchanged. For the "current" row both answers are the same
    // path.
    QCOMPARE(arguments->first(), rewritten ? QFile::decodeName(stable) : root.filePath(named));

    // And it can be switched off from the new version.
    QCOMPARE(after.setEnabled(false), std::nullopt);
    // Holds in the rows that were not rewritten as well, where the file still named a different
    // path.
    QVERIFY(!QFile::exists(after.filePath()));
}

void TestLoginItem::failingWriteLogsExactlyOneLine()
{
    // Tests run as root: permission bits prove nothing, a file where the
    // folder should be does.
    QFile blocker(m_config->filePath(QStringLiteral("autostart")));
    // Opening for writing creates the empty file, which keeps a folder of the same name from being
    // made.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo",
                            QStringLiteral("Velbo"));
    QStringList logged;
    LoginItem::set(true, entry, [&](const QString &line) { logged.append(line); });
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().startsWith(LoginItem::failurePrefix));
    // The prefix alone would tell the user nothing, so a reason must follow it.
    QVERIFY(logged.first().size() > LoginItem::failurePrefix.size());
    QVERIFY(!entry.isEnabled());
}

void TestLoginItem::failureTextIsLoggedAsData()
{
    FakeLoginItemService service;
    // Text with printf conversions. If it were used as a format, they would be replaced or would
    // read arguments that were never passed.
    service.failure = QStringLiteral("denied: %s%n%x");
    QStringList logged;
    LoginItem::set(false, service, [&](const QString &line) { logged.append(line); });
    QCOMPARE(logged, QStringList{QStringLiteral("Velbo Quay: could not change the login item: denied: %s%n%x")});
    // The system sink takes it the same way, without reading it as a format.
    LoginItem::logToSystem(logged.first());
}

void TestLoginItem::switchRunsEveryTime()
{
    FakeLoginItemService service;
    QStringList logged;
    const auto log = [&](const QString &line) { logged.append(line); };
    LoginItem::set(true, service, log);
    LoginItem::set(true, service, log);
    // The second call must reach the service although the item was already switched on. The extra
    // parentheses keep the preprocessor from splitting the list at its comma.
    QCOMPARE(service.calls, (QList<bool>{true, true}));
    QVERIFY(logged.isEmpty());
    service.failure = QStringLiteral("busy");
    LoginItem::set(true, service, log);
    // The list was empty after the first two calls, so this one line belongs to the failed third
    // call.
    QCOMPARE(logged.size(), 1);
}

void TestLoginItem::bareBuildHasNoLoginItem()
{
    // This test runs from the build tree: a bare build.
    QVERIFY(Defaults::isBareBuild());
    // Points the config folder at the empty temporary one before any LoginItem call, so that an
    // entry written by mistake would show up in the check at the end.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    QVERIFY(!LoginItem::isAvailable());
    // Uses the overload without a service. In a bare build it must do nothing, not even create the
    // autostart folder.
    LoginItem::set(true);
    QVERIFY(!LoginItem::isEnabled());
    QVERIFY(QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Needs no display, as it sets up a core application only. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
