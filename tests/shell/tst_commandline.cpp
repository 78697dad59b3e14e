/*
 * Checks how a command line becomes either LaunchOptions or an early end with a status and text.
 * Most tests call LaunchOptions::read in this process, put a program name in front of the
 * arguments, and find out which alternative of the returned variant is held before they use it.
 * One test runs the executable instead, to see what a direct call cannot show: the exit code, both
 * output streams and a home directory left empty. Two smaller tables cover the delay before a
 * snapshot and whether the options name another display.
 */
#include "AppInfo.h"
#include "LaunchOptions.h"
#include "RunModes.h"
#include "SafeFile.h"
#include "WorkProgress.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Lets LaunchOptions be a column type in a test table; addColumn and QFETCH need the type known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(LaunchOptions)

namespace {

// Builds the list in the form a process receives it, with the program first, so that the first
// real argument is not taken for the program's name. The parameter is a copy, so the row's own
// list stays as it was.
QStringList withProgram(QStringList arguments)
{
    arguments.prepend(QStringLiteral("/usr/bin/velbo"));
    return arguments;
}

// Resolves against the current directory, as the expected rows need for relative paths. The table
// and the read run in one process, so both sides start from the same directory as long as no test
// changes it.
QString absolute(const QString &path)
{
    return QDir::current().absoluteFilePath(path);
}

} // namespace

// QtTest pairs a test with its table by name, name and name_data, and runs the test once for each
// row. Renaming one of the two alone leaves the test without its rows.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsAreRead_data();
    void optionsAreRead();
    void snapshotDelay_data();
    void snapshotDelay();
    void optionsAreChecked_data();
    void optionsAreChecked();
    void helpVersionAndMistakesEndAtOnce_data();
    void helpVersionAndMistakesEndAtOnce();
    void anotherDisplay_data();
    void anotherDisplay();
};

void TestCommandLine::optionsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LaunchOptions>("expected");
    // One object is reused for the expected values. Assigning {} clears what the previous row set;
    // where that is left out, the next row builds on the earlier fields on purpose.
    LaunchOptions o;
    QTest::newRow("none") << QStringList{} << o;

    o = {};
    o.snapshot = LaunchOptions::Snapshot{absolute(QStringLiteral("f.png")), std::nullopt};
    o.platform = QStringLiteral("offscreen");
    // The seconds are a number or nothing: -platform stays Qt's option.
    QTest::newRow("snapshot before Qt's option") << QStringList{"--snapshot", "f.png", "-platform", "offscreen"} << o;
    o = {};
    o.snapshot = LaunchOptions::Snapshot{QStringLiteral("/tmp/a.png"), 1.5};
    o.demo = true;
    QTest::newRow("snapshot with seconds") << QStringList{"--snapshot", "/tmp/a.png", "1.5", "--demo"} << o;
    // Drops only the seconds, so demo is still expected. Here --demo stands where the seconds
    // could be and has to be read as a flag.
    o.snapshot->seconds.reset();
    QTest::newRow("snapshot before a flag") << QStringList{"--snapshot", "/tmp/a.png", "--demo"} << o;
    o = {};
    // The file and its seconds belong together: the second pair is dropped whole, so b.png cannot
    // lend its 3 to a.png.
    o.snapshot = LaunchOptions::Snapshot{QStringLiteral("/tmp/a.png"), 2};
    QTest::newRow("first snapshot counts")
        << QStringList{"--snapshot", "/tmp/a.png", "2", "--snapshot", "/tmp/b.png", "3"} << o;

    o = {};
    o.welcome = true;
    // The 9 on the command line is brought down to 4, the highest step. A whole number out of
    // range is no mistake, unlike a word or a fraction.
    o.welcomeStep = 4;
    o.welcomeAppearance = LaunchOptions::Appearance::dark;
    QTest::newRow("step clamped, dark") << QStringList{"--welcome", "--welcome-step", "9", "--welcome-appearance",
                                                       "dark"}
                                        << o;
    // The lower end of the range: -5 becomes 1. The leading dash does not make the number an
    // option. The welcome flag is kept from the row above.
    o.welcomeStep = 1;
    o.welcomeAppearance = LaunchOptions::Appearance::light;
    QTest::newRow("step below, light") << QStringList{"--welcome", "--welcome-step", "-5", "--welcome-appearance",
                                                      "light"}
                                       << o;
    o = {};
    // Giving a step does not switch the welcome on by itself, so welcome keeps its default here.
    o.welcomeStep = 3;
    QTest::newRow("first step counts") << QStringList{"--welcome-step", "3", "--welcome-step", "1"} << o;

    o = {};
    // Both values begin with a dash and still have to be taken as numbers, not as unknown options.
    o.nearby = LaunchOptions::Place{-33.86, -151.2};
    QTest::newRow("negative coordinates") << QStringList{"--nearby", "-33.86", "-151.2"} << o;
    o = {};
    o.boardTest = absolute(QStringLiteral("out/b.png"));
    QTest::newRow("relative path made absolute") << QStringList{"--board-test", "out/b.png"} << o;
    o = {};
    // The second path is relative and would have been made absolute had it counted; the expected
    // value holds the first alone.
    o.boardTest = QStringLiteral("/tmp/a.png");
    QTest::newRow("repeated tool, first counts")
        << QStringList{"--board-test", "/tmp/a.png", "--board-test", "b.png"} << o;
    o = {};
    o.acceptMove = true;
    o.applicationsFolder = QStringLiteral("/tmp/apps");
    o.settings = true;
    QTest::newRow("move") << QStringList{"--applications-folder", "/tmp/apps", "--accept-move", "--settings"} << o;
    o = {};
    o.platform = QStringLiteral("offscreen");
    // The -reverse option is accepted but leaves nothing in the expected value, which holds the
    // platform alone.
    QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "-reverse"} << o;
    // Qt's options as Qt takes them: two dashes, a glued style, the X11 forms.
    o = {};
    // For Qt's platform the last one given counts, minimal over the earlier offscreen. The
    // application's own options go the other way and keep the first.
    o.platform = QStringLiteral("minimal");
    o.display = QStringLiteral(":7");
    QTest::newRow("Qt's spellings") << QStringList{"--platform", "offscreen", "-style=fusion", "--style=fusion",
                                                   "-geometry",  "100x100",   "--reverse",     "-qmljsdebugger=port:1",
                                                   "--display",  ":7",        "-platform",     "minimal"}
                                    << o;
    o = {};
    // The value starts with a dash, so a plain rule that dashes begin options would refuse it. The
    // geometry is not kept, hence the default object.
    QTest::newRow("a geometry counted from the lower right") << QStringList{"-geometry", "-0-0"} << o;

    // QCommandLineParser's forms: a value glued on, and "--" ending the options.
    o = {};
    // Only the file is glued on; the 2 that follows as a separate word still counts as the seconds
    // of this snapshot.
    o.snapshot = LaunchOptions::Snapshot{absolute(QStringLiteral("f.png")), 2};
    o.welcomeStep = 2;
    o.welcomeAppearance = LaunchOptions::Appearance::dark;
    QTest::newRow("values glued on") << QStringList{"--snapshot=f.png", "2", "--welcome-step=2",
                                                    "--welcome-appearance=dark"}
                                     << o;
    o = {};
    // Gluing fills the first of the two values, the latitude, and the longitude is then taken from
    // the next argument.
    o.nearby = LaunchOptions::Place{50.08, 14.43};
    QTest::newRow("the first of two values glued on") << QStringList{"--nearby=50.08", "14.43"} << o;
    o = {};
    // The split is made at the first equals sign, so the rest, "a=b.png", stays whole as the file
    // name.
    o.boardTest = absolute(QStringLiteral("a=b.png"));
    QTest::newRow("a glued value holding =") << QStringList{"--board-test=a=b.png"} << o;
    o = {};
    o.settings = true;
    // The closing "--" is accepted when nothing follows it. A word after it is a mistake, which
    // the table of checked options covers.
    QTest::newRow("the end of the options") << QStringList{"--settings", "--"} << o;
}

void TestCommandLine::optionsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(LaunchOptions, expected);
    const auto read = LaunchOptions::read(withProgram(arguments));
    const auto *early = std::get_if<LaunchOptions::Early>(&read);
    // Shows the text of an unexpected early end in the failure message. It must come before
    // std::get, which throws if the variant holds Early.
    QVERIFY2(!early, early ? qPrintable(early->err + early->out) : "");
    QVERIFY(std::get<LaunchOptions>(read) == expected);
}

// No value and a negative one both give the default of 5000 ms, while 0 is a real choice and gives
// no delay. Large values stop at one day: 24 * 60 * 60 * 1000 = 86400000 ms, so 1e12 seconds
// cannot overflow the result.
void TestCommandLine::snapshotDelay_data()
{
    QTest::addColumn<std::optional<double>>("seconds");
    QTest::addColumn<qint64>("milliseconds");
    QTest::newRow("none") << std::optional<double>() << qint64(5000);
    QTest::newRow("1.5 seconds") << std::optional<double>(1.5) << qint64(1500);
    QTest::newRow("none at all") << std::optional<double>(0) << qint64(0);
    QTest::newRow("negative") << std::optional<double>(-3) << qint64(5000);
    QTest::newRow("beyond a day") << std::optional<double>(1e12) << qint64(86400000);
}

void TestCommandLine::snapshotDelay()
{
    QFETCH(std::optional<double>, seconds);
    // The cast gives the value the exact type of the column, which QTEST needs to compare the two
    // whatever type count() returns.
    QTEST(qint64(RunModes::snapshotDelay(seconds).count()), "milliseconds");
}

// Status 2 marks a mistake, 0 a request answered at once. An empty text in the last column matches
// any message, so such rows check the status and the form of the line but not its wording. The
// last rows show that a look must match exactly: neither capitals nor a trailing line break are
// forgiven.
void TestCommandLine::optionsAreChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");   // -1: the run goes on
    QTest::addColumn<QString>("said"); // part of the usage line
    QTest::newRow("every action") << QStringList{"--settings",       "--choose-stop",  "--welcome",    "--full-screen",
                                                 "--demo",           "--demo-delay",   "--demo-early", "--demo-mazacka",
                                                 "--demo-christmas", "--check-updates"}
                                  << -1 << QString();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QString();
    QTest::newRow("short help") << QStringList{"-h"} << 0 << QString();
    // A request for the version ends the run even when an ordinary flag comes before it.
    QTest::newRow("version among flags") << QStringList{"--settings", "--version"} << 0 << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QStringLiteral("unknown option '--bogus'");
    // The whole line is read before help is answered, so a mistake after --help wins and the
    // status is 2, not 0.
    QTest::newRow("unknown after help") << QStringList{"--help", "--bogus"} << 2 << QString();
    QTest::newRow("value glued on a flag without one")
        << QStringList{"--demo=1"} << 2 << QStringLiteral("--demo takes no value");
    QTest::newRow("empty value glued on") << QStringList{"--snapshot="} << 2 << QStringLiteral("not empty");
    // After "--" even the name of a known option is a plain word, and the application takes no
    // plain words.
    QTest::newRow("a word after the end of the options")
        << QStringList{"--", "--settings"} << 2 << QStringLiteral("unexpected argument '--settings'");
    // Qt would read the next option as the value, or drop an option given last.
    QTest::newRow("Qt's option before help")
        << QStringList{"-platform", "--help"} << 2 << QStringLiteral("-platform needs a value");
    QTest::newRow("Qt's option given last")
        << QStringList{"--settings", "-display"} << 2 << QStringLiteral("-display needs a value");
    QTest::newRow("Qt's option with two dashes, last") << QStringList{"--platform"} << 2 << QString();
    QTest::newRow("Qt's option before Qt's") << QStringList{"-style", "-reverse"} << 2 << QString();
    // Differs from -style=fusion, which is accepted: gluing is allowed for the style, but the
    // value must not be empty.
    QTest::newRow("Qt's empty glued style") << QStringList{"-style="} << 2 << QStringLiteral("-style needs a value");
    // Qt reads no value glued on these: the run would not be what it says.
    QTest::newRow("platform glued on") << QStringList{"-platform=offscreen"} << 2 << QStringLiteral("unknown option");
    QTest::newRow("reverse with a value") << QStringList{"-reverse=1"} << 2 << QString();
    QTest::newRow("debugger without its value") << QStringList{"-qmljsdebugger"} << 2 << QString();
    // Qt's options work with one dash or two, the application's long options with two only.
    QTest::newRow("single dash") << QStringList{"-settings"} << 2 << QString();
    QTest::newRow("stray word") << QStringList{"settings"} << 2 << QString();
    // A number is welcome after a snapshot's file; after a flag without a value it is a stray
    // word.
    QTest::newRow("seconds without snapshot") << QStringList{"--demo", "1.5"} << 2 << QString();
    // A value is never read as a flag, nor a flag as a value.
    QTest::newRow("the write-and-quit line")
        << QStringList{"--welcome", "--welcome-step", "--welcome-snapshot", "--welcome-appearance", "dark"} << 2
        << QStringLiteral("--welcome-step needs N");
    // The message has to name the option that lacks its file, not the word found in its place.
    QTest::newRow("a flag for a path") << QStringList{"--snapshot", "--dump"} << 2
                                       << QStringLiteral("--snapshot needs FILE");
    QTest::newRow("a flag for a look") << QStringList{"--welcome", "--welcome-appearance", "--settings"} << 2
                                       << QString();
    QTest::newRow("Qt's option for a path") << QStringList{"--board-test", "-platform", "offscreen"} << 2 << QString();
    QTest::newRow("snapshot without its file") << QStringList{"--snapshot"} << 2 << QString();
    QTest::newRow("settings snapshot without its file") << QStringList{"--settings-snapshot"} << 2 << QString();
    QTest::newRow("welcome snapshot without its file") << QStringList{"--welcome-snapshot"} << 2 << QString();
    QTest::newRow("tool without its file") << QStringList{"--link-preview"} << 2 << QString();
    QTest::newRow("step without its number") << QStringList{"--welcome-step"} << 2 << QString();
    QTest::newRow("a step that is no number")
        << QStringList{"--welcome-step", "x"} << 2 << QStringLiteral("'x' is no step number");
    // Steps are whole numbers. 2.5 is refused, not rounded to 2 or 3, although other whole numbers
    // are moved into range.
    QTest::newRow("a step with a fraction") << QStringList{"--welcome-step", "2.5"} << 2 << QString();
    QTest::newRow("nearby with one value")
        << QStringList{"--nearby", "50.08"} << 2 << QStringLiteral("--nearby needs LAT LON");
    QTest::newRow("nearby not finite") << QStringList{"--nearby", "nan", "inf"} << 2
                                       << QStringLiteral("'nan' is no finite number");
    // 1e400 is beyond the largest double, about 1.8e308, so it has no finite value although it is
    // written as a proper number.
    QTest::newRow("nearby out of range") << QStringList{"--nearby", "1e400", "-1e400"} << 2 << QString();
    // The first value is good, so the message has to quote the second; a check of the latitude
    // alone would let this pass.
    QTest::newRow("nearby, second not finite")
        << QStringList{"--nearby", "50", "inf"} << 2 << QStringLiteral("'inf' is no finite number");
    QTest::newRow("nearby with a word") << QStringList{"--nearby", "north", "14.43"} << 2 << QString();
    // Refused here, while RunModes::snapshotDelay has its own answer for a negative number, the
    // default delay. The two rules are tested separately.
    QTest::newRow("snapshot with negative seconds") << QStringList{"--snapshot", "a.png", "-3"} << 2 << QString();
    QTest::newRow("snapshot with seconds not finite") << QStringList{"--snapshot", "a.png", "inf"} << 2 << QString();
    // An empty argument is present but unusable, so it gets a message of its own and not the one
    // for a missing value.
    QTest::newRow("export into an empty path")
        << QStringList{"--export-assets", ""} << 2 << QStringLiteral("--export-assets needs a path that is not empty");
    QTest::newRow("move into an empty path") << QStringList{"--applications-folder", ""} << 2 << QString();
    QTest::newRow("empty snapshot path") << QStringList{"--snapshot", ""} << 2 << QString();
    // That the first one counts does not excuse the later ones: the repeated option lacks its
    // file, and the run is refused although a.png was given.
    QTest::newRow("a mistake in a repeated flag")
        << QStringList{"--board-test", "a.png", "--board-test"} << 2 << QString();
    // The usage line stays one line, whatever the option holds.
    QTest::newRow("line break and escape in an option")
        << QStringList{QStringLiteral("--x\n\x1b[2J")} << 2 << QStringLiteral("unknown option \"--x\\n\\x1b[2J\"");
    // Ordinary text is quoted with single quotes, as in 'x'. Text with control characters gets
    // double quotes and escapes, so the real line break becomes a backslash and an n.
    QTest::newRow("line break in a value")
        << QStringList{"--welcome-step", QStringLiteral("1\n2")} << 2 << QStringLiteral("\"1\\n2\" is no step number");
    // The character is joined on as a QChar because a hex escape inside the literal would run on
    // into the 2 and read 0x9b2.
    QTest::newRow("C1 control sequence in an option")
        << QStringList{QStringLiteral("--x") + QChar(0x9b) + QStringLiteral("2J")} << 2
        << QStringLiteral("unknown option \"--x\\x9b2J\"");
    // The looks the running instance takes over the bus, and no other.
    for (const QString &look : {QStringLiteral("DARK"), QStringLiteral("sepia"), QString(), QStringLiteral("dark\n")})
        QTest::addRow("look %s", qPrintable(SafeFile::shown(look)))
            << QStringList{"--welcome-appearance", look} << 2 << QStringLiteral("(dark or light)");
}

void TestCommandLine::optionsAreChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    const auto read = LaunchOptions::read(withProgram(arguments));
    const auto *early = std::get_if<LaunchOptions::Early>(&read);
    // An absent Early is turned into -1, the table's mark for a run that goes on, so one
    // comparison covers both outcomes.
    QCOMPARE(early ? early->status : -1, status);
    // The comparison above has returned on any difference, so early cannot be null when the status
    // is 2.
    if (status == 2) {
        // One line on standard error, nothing on standard output.
        QVERIFY(early->out.isEmpty());
        // Exactly one line break, and that at the very end: a break carried over from an argument
        // would raise the count.
        QCOMPARE(early->err.count(u'\n'), 1);
        QVERIFY(early->err.endsWith(u'\n'));
        // Neither the escape character nor its one-character C1 form may reach the terminal
        // unescaped, where it could start a control sequence.
        QVERIFY(!early->err.contains(QChar(0x1b)));
        QVERIFY(!early->err.contains(QChar(0x9b)));
        QVERIFY2(early->err.contains(said), qPrintable(early->err));
    }
}

// Rows for real child processes, so few compared with the in-process tables. The last row is added
// only when the build has an empty update feed. In the table of checked options --check-updates
// lets the run go on; here the executable then answers and ends with 0.
void TestCommandLine::helpVersionAndMistakesEndAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Text that must occur in the stream. Empty is stricter than in the in-process table: the
    // stream must then hold nothing at all.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("--welcome-step N") << QByteArray();
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Velbo ") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                    << QByteArray("unknown option '--bogus'");
    // Mistakes that used to start the whole application: a first start on
    // this home would have used up the onboarding and the login item.
    const QByteArray needs("needs");
    QTest::newRow("the write-and-quit line")
        << QStringList{"--welcome", "--welcome-step", "--welcome-snapshot", "--welcome-appearance", "dark"} << 2
        << QByteArray() << needs;
    QTest::newRow("snapshot without its file") << QStringList{"--snapshot"} << 2 << QByteArray() << needs;
    QTest::newRow("a flag for the snapshot's file")
        << QStringList{"--snapshot", "--dump"} << 2 << QByteArray() << needs;
    QTest::newRow("settings snapshot without its file")
        << QStringList{"--settings-snapshot"} << 2 << QByteArray() << needs;
    QTest::newRow("step without its number") << QStringList{"--welcome-step"} << 2 << QByteArray() << needs;
    QTest::newRow("nearby with one value") << QStringList{"--nearby", "50.08"} << 2 << QByteArray() << needs;
    QTest::newRow("nearby not finite") << QStringList{"--nearby", "nan", "inf"} << 2 << QByteArray()
                                       << QByteArray("no finite number");
    QTest::newRow("nearby beyond a double")
        << QStringList{"--nearby", "1e400", "-1e400"} << 2 << QByteArray() << QByteArray("no finite number");
    QTest::newRow("export into an empty path")
        << QStringList{"--export-assets", ""} << 2 << QByteArray() << QByteArray("not empty");
    QTest::newRow("move into an empty path")
        << QStringList{"--applications-folder", ""} << 2 << QByteArray() << QByteArray("not empty");
    // The same escaping seen from outside, on the bytes the process really writes. The break at
    // the end of the argument must show as text and not add a second line.
    QTest::newRow("escape sequence in an option") << QStringList{QStringLiteral("--x\x1b[2J\n")} << 2 << QByteArray()
                                                  << QByteArray("unknown option \"--x\\x1b[2J\\n\"");
    // Qt took "--help" for a platform's name and aborted.
    QTest::newRow("Qt's option before help")
        << QStringList{"-platform", "--help"} << 2 << QByteArray() << QByteArray("-platform needs a value");
    QTest::newRow("a look that is none") << QStringList{"--welcome-appearance", "sepia"} << 2 << QByteArray()
                                         << QByteArray("no look");
    // Answered before anything starts: no first start, no onboarding.
    if (!*AppInfo::updateFeed)
        QTest::newRow("update check without a feed")
            << QStringList{"--check-updates"} << 0
            << QByteArray("This build of Velbo has no update feed; it does not check for updates.\n") << QByteArray();
}

// Gives the child an environment of its own, waits for it to end, then compares status, both
// streams and the home directory. The order matters: the output is complete and the directory
// settled only once the process has finished.
void TestCommandLine::helpVersionAndMistakesEndAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // A first run's home: nothing of it may be used up or written.
    QTemporaryDir home;
    // Kept apart from home, so that whatever is put into the runtime directory does not count as
    // written in the final check.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), home.path());
    // The three XDG directories are set explicitly, since inherited values would lead outside
    // home. None of them is created here; if one exists afterwards, the child made it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Nothing listens at this address, so the child cannot reach an instance running in the user's
    // session and hand its arguments over to it.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/velbo-no-bus"));
    // The expected texts are English, so the language must not come from whoever runs the tests.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcess velbo;
    velbo.setProcessEnvironment(env);
    velbo.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    // A child that goes on running fails here after hungMs, and QProcess kills it when the
    // function returns.
    QVERIFY2(velbo.waitForFinished(WorkProgress::hungMs), "the application started instead");
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), status);
    const QByteArray printed = velbo.readAllStandardOutput();
    const QByteArray complained = velbo.readAllStandardError();
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.contains(out), printed.constData());
    QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.contains(err), complained.constData());
    // A complaint is a single line here too; this also catches warnings from libraries that would
    // be printed next to it.
    if (!err.isEmpty())
        QCOMPARE(complained.count('\n'), 1);
    // Hidden entries and directories are included, so an empty folder is enough to fail. The first
    // entry found is named in the message.
    QDirIterator written(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
}

// The display and platform columns stand for what is already in effect, and a row is true when the
// options ask for something else. Naming what is in effect anyway gives false.
void TestCommandLine::anotherDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");  // DISPLAY
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<bool>("another");
    QTest::newRow("none") << QStringList{} << QStringLiteral(":0") << QString() << false;
    QTest::newRow("a style") << QStringList{"-style", "fusion", "-reverse"} << QStringLiteral(":0") << QString()
                             << false;
    QTest::newRow("the same display") << QStringList{"-display", ":0"} << QStringLiteral(":0") << QString() << false;
    // The part after the dot picks a screen on the same display, so :0.1 and :0.0 count as equal.
    QTest::newRow("the same display, a screen")
        << QStringList{"-display", ":0.1"} << QStringLiteral(":0.0") << QString() << false;
    QTest::newRow("another display") << QStringList{"--display", ":1"} << QStringLiteral(":0") << QString() << true;
    // With DISPLAY empty there is nothing the named display could be equal to, so naming one is a
    // change.
    QTest::newRow("a display without DISPLAY") << QStringList{"-display", ":0"} << QString() << QString() << true;
    // With no platform set but a DISPLAY present, xcb counts as the one in effect. The last row
    // names xcb while offscreen is set, and there it is a change.
    QTest::newRow("X11 by name") << QStringList{"-platform", "xcb"} << QStringLiteral(":0") << QString() << false;
    QTest::newRow("the platform in effect")
        << QStringList{"-platform", "offscreen"} << QStringLiteral(":0") << QStringLiteral("offscreen") << false;
    QTest::newRow("offscreen") << QStringList{"--platform", "offscreen"} << QStringLiteral(":0") << QString() << true;
    QTest::newRow("X11 under another platform")
        << QStringList{"-platform", "xcb"} << QStringLiteral(":0") << QStringLiteral("offscreen") << true;
}

// The environment's values are passed as arguments, so the rows do not depend on the display the
// tests run under.
void TestCommandLine::anotherDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, platform);
    const auto read = LaunchOptions::read(withProgram(arguments));
    QVERIFY(std::holds_alternative<LaunchOptions>(read));
    QTEST(std::get<LaunchOptions>(read).namesAnotherDisplay(display, platform), "another");
}

// No application object is created. The argument lists are passed in directly, and waitForFinished
// drives the child process without an event loop.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
