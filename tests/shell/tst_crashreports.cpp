/*
 * Runs CrashClient against an HTTP server inside the test process and checks what reaches it, what
 * stays in the queue folder and which warnings are said. Most tests take the same path: put files
 * in a folder under one shared temporary directory, make a client from options(), call start(),
 * then sendQueue(), and wait with flush() or by moving a FakeClock. A later client on the same
 * folder plays the next start of the program, which shows whether a report was kept, sent twice or
 * dropped. Other tests cover name scrubbing, a child process that really crashes, and the
 * CrashReports functions above the client.
 */
#include "CrashClient.h"
#include "CrashReports.h"
#include "Defaults.h"
#include "FakeClock.h"
#include "HttpResponder.h"
#include "MissingTool.h"
#include "TestFiles.h"
#include "WorkProgress.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Matches by suffix, so the "sessions" count beside the reports is not listed. A missing folder
// gives an empty list, the same as a folder without reports.
QStringList reports(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.crash"), QStringLiteral("*.json")}, QDir::Files);
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky, so a
// folder open to all compares as plain 0755. A failed stat gives -1, which no real mode equals, so
// a missing file fails the comparison. Links are followed.
int mode(const QString &path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets a file's modification time, seconds after an arbitrary moment.
bool setAge(const QString &path, int second)
{
    // Access and modification time are set alike. Whole seconds apart, files written within one
    // instant still have a definite order of age, which the tests of pruning and of turns depend
    // on.
    const struct timespec times[2] = {{1'700'000'000 + second, 0}, {1'700'000'000 + second, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Text that does not parse gives an empty object, not an error, so a caller has to check that its
// input is not empty or it may compare nothing with nothing.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A crash file as the handler writes it, padded with frames to `size` bytes.
QByteArray crashFileOfSize(qint64 size)
{
    // The header is 68 bytes and the closing "\nend" is 4, so `size` must be at least 72 for the
    // result to have exactly that length.
    QByteArray text = "signal=11\ntime=1700000000\nrelease=velbo-quay-linux@1.1+6\nbacktrace:\n";
    const QByteArray frame = "/usr/lib/libQt6Core.so.6(+0x1234) [0x55]\n";
    // Whole frames of 41 bytes are added while the ending still fits. For a size of 200 the text
    // grows from 68 to 109, 150 and 191; one more frame would need 236, so the loop stops.
    while (text.size() + frame.size() + 4 <= size)
        text += frame;
    // Fills what is left, at most 40 bytes, so that the length is exact to the byte: for 200 it
    // adds 5, and 191 + 5 + 4 = 200. The rows at the cap and one byte over it need this precision.
    text += QByteArray(size - text.size() - 4, 'x');
    return text + "\nend";
}

// Any warning but the one a second client in the process gives (the
// handler is installed once per process).
QRegularExpression otherThanTheHandlersLine()
{
    // The lookahead refuses a match only when the whole message is that line. The `$` inside it
    // matters: the same words with anything after them do match, and so fail a test that passes
    // this to failOnWarning.
    return QRegularExpression(QStringLiteral("^(?!crashes of this run go unreported$)"));
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared, calling each "_data"
// slot just before its test and running the test once for each row. All of them share one process
// and one m_dir, so a test must choose folder names that no other test or row uses.
class TestCrashReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void releaseName_data();
    void releaseName();
    void scrub_data();
    void scrub();
    void scrubLongestWordFirst_data();
    void scrubLongestWordFirst();
    void scrubReachesEveryDepth_data();
    void scrubReachesEveryDepth();
    void queuedReportsAreCapped_data();
    void queuedReportsAreCapped();
    void queueIsPrivate_data();
    void queueIsPrivate();
    void unansweredReportIsNotSentAgain_data();
    void unansweredReportIsNotSentAgain();
    void sessionsStayUntilAReportIsTaken();
    void queueIsBounded_data();
    void queueIsBounded();
    void onlyFilesAreRead_data();
    void onlyFilesAreRead();
    void sessionCountThatIsAFifoIsNotWaitedFor();
    void sessionCountThatIsNoFileIsLeftAlone_data();
    void sessionCountThatIsNoFileIsLeftAlone();
    void queueThatIsNotOurFolderIsNotUsed_data();
    void queueThatIsNotOurFolderIsNotUsed();
    void crashedChildLeavesReport_data();
    void crashedChildLeavesReport();
    void nextStartDeliversOnceScrubbed();
    void refusedReportWaitsForNextStart();
    void refusingServerHoldsNothingBack_data();
    void refusingServerHoldsNothingBack();
    void clientStartsOnlyInPackagedBuild_data();
    void clientStartsOnlyInPackagedBuild();
    void testMessageIsFlushed();
    void ravloTestExitsZero();

private:
    // Builds the settings common to the tests; a test changes single fields of the returned copy,
    // such as the clock, the user or the root, before it makes a client.
    CrashClient::Options options(const QString &folder, const QUrl &endpoint) const;

    // Lives as long as the test object and is removed with it. Queue folders stay in place between
    // tests, so a reused name would bring in another test's reports and session count.
    QTemporaryDir m_dir;
};

// Must run before the data slots as well as the tests: a row of scrubLongestWordFirst_data is
// built from the linked home made here. The variable is set in this process's environment, so
// settings are looked for in the temporary folder and not in the user's own.
void TestCrashReports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    // A home that is a link to a folder of another name.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("homes/Eva.Novakova-real"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("homes/Eva.Novakova-real")),
                        m_dir.filePath(QStringLiteral("homes/evahome"))));
}

CrashClient::Options TestCrashReports::options(const QString &folder, const QUrl &endpoint) const
{
    CrashClient::Options o;
    o.endpoint = endpoint;
    o.key = QStringLiteral("0123456789abcdef0123456789abcdef");
    o.release = CrashClient::releaseName(QStringLiteral("1.2"), QStringLiteral("7"));
    o.folder = folder;
    o.home = QStringLiteral("/home/evanovakova");
    o.user = QStringLiteral("evanovakova");
    o.host = QStringLiteral("evas-laptop");
    return o;
}

// An empty version or build becomes "0", so the name keeps its shape of name@version+build: two
// empty strings give "velbo-quay-linux@0+0".
void TestCrashReports::releaseName_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("name");
    QTest::newRow("both") << QStringLiteral("1.4.2") << QStringLiteral("88")
                          << QStringLiteral("velbo-quay-linux@1.4.2+88");
    QTest::newRow("no build") << QStringLiteral("1.4.2") << QString() << QStringLiteral("velbo-quay-linux@1.4.2+0");
    QTest::newRow("neither") << QString() << QString() << QStringLiteral("velbo-quay-linux@0+0");
}

void TestCrashReports::releaseName()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QTEST(CrashClient::releaseName(version, build), "name");
}

// The rows fix the order of the replacements as well: in the first one the home goes as a whole to
// "~". Were the user replaced first, "/home/<user>/" would be left and the home no longer found.
void TestCrashReports::scrub_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrubbed");
    QTest::newRow("home path") << QStringLiteral("/home/evanovakova/.local/opt/velbo/velbo-1.2/bin/velbo(+0x1234)")
                               << QStringLiteral("~/.local/opt/velbo/velbo-1.2/bin/velbo(+0x1234)");
    QTest::newRow("user elsewhere") << QStringLiteral("/media/evanovakova/USB/velbo")
                                    << QStringLiteral("/media/<user>/USB/velbo");
    QTest::newRow("host") << QStringLiteral("on evas-laptop") << QStringLiteral("on <host>");
    // Typed in any case, a name is still the person's.
    QTest::newRow("user in capitals") << QStringLiteral("/media/EVANOVAKOVA/USB/velbo")
                                      << QStringLiteral("/media/<user>/USB/velbo");
    QTest::newRow("user capitalised") << QStringLiteral("signed Evanovakova") << QStringLiteral("signed <user>");
    QTest::newRow("host in capitals") << QStringLiteral("on EVAS-Laptop") << QStringLiteral("on <host>");
    QTest::newRow("home in another case") << QStringLiteral("/HOME/EvaNovakova/x.so") << QStringLiteral("~/x.so");
    QTest::newRow("nothing personal") << QStringLiteral("/usr/lib/libQt6Core.so.6")
                                      << QStringLiteral("/usr/lib/libQt6Core.so.6");
}

// scrub() returns an optional; no result is turned into an empty string here, which none of the
// rows expects, so a refusal to scrub fails the test.
void TestCrashReports::scrub()
{
    QFETCH(QString, text);
    QTEST(CrashClient::scrub(text, QStringLiteral("/home/evanovakova"), QStringLiteral("evanovakova"),
                             QStringLiteral("evas-laptop"))
              .value_or(QString()),
          "scrubbed");
}

// Each row brings its own home, user and host, chosen so that one is part of another or of
// ordinary text. The texts serve both as a plain string and as a JSON member name.
void TestCrashReports::scrubLongestWordFirst_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrubbed");
    // Were "eva" replaced before the host, "Evas-Laptop" could become "<user>s-Laptop", and the
    // host would no longer be found in it.
    QTest::newRow("host beginning with the user") << "/home/eva"
                                                  << "eva"
                                                  << "EVAS-LAPTOP"
                                                  << "/media/eva/Evas-Laptop/velbo on evas-laptop"
                                                  << "/media/<user>/<host>/velbo on <host>";
    QTest::newRow("user beginning with the host") << "/home/laptop-eva"
                                                  << "laptop-eva"
                                                  << "laptop"
                                                  << "/media/Laptop-Eva/x on LAPTOP"
                                                  << "/media/<user>/x on <host>";
    // After the home is taken out, "evas-laptop" still has to be found next to the slash and
    // before ".log": a slash and a dot end a name.
    QTest::newRow("home longer than both") << "/home/eva"
                                           << "eva"
                                           << "evas-laptop"
                                           << "/home/eva/evas-laptop.log"
                                           << "~/<host>.log";
    // What stands in for one word is not searched for another: "os" is in "<host>".
    QTest::newRow("a name inside a stand-in") << "/home/os"
                                              << "os"
                                              << "laptop"
                                              << "os on laptop"
                                              << "<user> on <host>";
    // Names are replaced whole: a name inside a longer one is someone else's.
    QTest::newRow("fully qualified host") << "/home/eva"
                                          << "eva"
                                          << "EVAS-LAPTOP.example.org"
                                          << "Evas-Laptop, evas-laptop.example.org, EVAS-LAPTOP.local; eva."
                                          << "<host>, <host>, <host>.local; <user>.";
    // A hyphen does not end a name: "eva-pc" stays although "eva" is the user, and "evasek-pc"
    // stays although it ends in the host "vasek-pc". Only the whole words are replaced.
    QTest::newRow("user the start of the host") << "/home/eva"
                                                << "eva"
                                                << "vasek-pc"
                                                << "evasek-pc, vasek-pc, eva-pc, eva"
                                                << "evasek-pc, <host>, eva-pc, <user>";
    // The user's name is also that of a system folder. "/usr/lib" and "/lib" must come through
    // unchanged or the backtrace loses its library paths, while "/media/lib" is still taken for
    // the user's.
    QTest::newRow("user lib and library paths")
        << "/home/lib"
        << "lib"
        << "pc"
        << "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6(+0x1234) [0x55] /lib/ld.so LD=/lib:/usr/lib /media/lib/x"
        << "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6(+0x1234) [0x55] /lib/ld.so LD=/lib:/usr/lib /media/<user>/x";
    // The home ends at a slash: "/home/eva/a" becomes "~/a", but "/home/evanovakova" and
    // "/home/eva.old" only begin with the same letters. In the first of these the user's name is
    // then replaced by itself.
    QTest::newRow("home a prefix of another") << "/home/eva"
                                              << "evanovakova"
                                              << "pc"
                                              << "/home/eva/a /home/evanovakova/b /home/eva.old/c"
                                              << "~/a /home/<user>/b /home/eva.old/c";
    // A broken character would stop the search and leave the rest as it is.
    QTest::newRow("lone surrogate") << "/home/eva"
                                    << "eva"
                                    << "evas-laptop"
                                    << QStringLiteral("eva on evas-laptop ") + QChar(0xd800) + QStringLiteral(" eva")
                                    << QString();
    // A home reached through a link shows in backtraces by its real path.
    const QString homes = m_dir.filePath(QStringLiteral("homes"));
    // The given home is the link "evahome", while the text names the folder behind it and the
    // link. Both must become "~". This needs real entries on disk, since the target of a link
    // cannot be told from its name.
    QTest::newRow("home as given and resolved")
        << homes + "/evahome"
        << "eva"
        << "evas-laptop"
        << homes + "/Eva.Novakova-real/.local/opt/velbo/current/bin/velbo(+0x107b65) " + homes + "/evahome/x"
        << "~/.local/opt/velbo/current/bin/velbo(+0x107b65) ~/x";
}

// Names overlap: the host "EVAS-LAPTOP" begins with the user "eva". The
// longer word goes first, or a part of it is left behind.
void TestCrashReports::scrubLongestWordFirst()
{
    QFETCH(QString, home);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QString, text);
    // Each row is checked twice, first as plain text. A missing result counts as empty, which is
    // what the row with the lone surrogate expects.
    QTEST(CrashClient::scrub(text, home, user, host).value_or(QString()), "scrubbed");
    // The second check puts the text in as a member name and a value. Only the name is compared,
    // since names in a report can be personal too, and a refusal must come back from the whole
    // report, not just from the one string.
    const std::optional<QJsonObject> report = CrashClient::scrubReport(QJsonObject{{text, text}}, home, user, host);
    QTEST(report ? report->begin().key() : QString(), "scrubbed");
}

// Numbers, booleans and nulls stand among the strings and must come back unchanged, with their
// types: only strings and member names are rewritten.
void TestCrashReports::scrubReachesEveryDepth_data()
{
    QTest::addColumn<QJsonObject>("report");
    QTest::addColumn<QJsonObject>("scrubbed");
    QTest::newRow("first level") << json(R"({"message": "at /home/evanovakova/x", "signal": 11})")
                                 << json(R"({"message": "at ~/x", "signal": 11})");
    QTest::newRow("object in object")
        << json(R"({"context": {"os": {"host": "evas-laptop", "uptime": 5, "ok": true, "none": null}}})")
        << json(R"({"context": {"os": {"host": "<host>", "uptime": 5, "ok": true, "none": null}}})");
    QTest::newRow("objects and arrays in an array")
        << json(R"({"threads": [{"frames": ["/home/evanovakova/a.so", ["evanovakova"]]}, "evas-laptop", 3]})")
        << json(R"({"threads": [{"frames": ["~/a.so", ["<user>"]]}, "<host>", 3]})");
    QTest::newRow("member names") << json(
        R"({"extra": {"/home/evanovakova/.config": "x", "evanovakova": {"evas-laptop": 1}}})")
                                  << json(R"({"extra": {"~/.config": "x", "<user>": {"<host>": 1}}})");
    // As deep as the JSON reader goes.
    QByteArray deep = "\"evanovakova\"", deepScrubbed = "\"<user>\"";
    // Each turn puts an object and an array around the text, so 500 turns nest 1000 deep and the
    // outer "d" object makes it 1001. Scrubbing must not stop at a fixed depth before that.
    for (int i = 0; i < 500; ++i) {
        deep = "{\"a\": [" + deep + "]}";
        deepScrubbed = "{\"a\": [" + deepScrubbed + "]}";
    }
    QTest::newRow("500 levels") << QJsonDocument::fromJson("{\"d\": " + deep + "}").object()
                                << QJsonDocument::fromJson("{\"d\": " + deepScrubbed + "}").object();
}

void TestCrashReports::scrubReachesEveryDepth()
{
    QFETCH(QJsonObject, report);
    // Had the JSON reader refused the nested text, report and expected value would both be empty
    // and the comparison below would hold without testing anything.
    QVERIFY(!report.isEmpty());
    QTEST(CrashClient::scrubReport(report, QStringLiteral("/home/evanovakova"), QStringLiteral("evanovakova"),
                                   QStringLiteral("evas-laptop"))
              .value_or(QJsonObject()),
          "scrubbed");
}

// Covers three limits: the size of the file in the queue, the size of the body once scrubbed, and
// text that cannot be scrubbed. In each case the report is removed with its own warning. Exactly
// at the cap a report is still sent; the limit is inclusive.
void TestCrashReports::queuedReportsAreCapped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written as it is
    QTest::addColumn<qint64>("sparseSize");  // else a file of this size, all holes
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("line"); // the one line said when dropped
    const qint64 cap = CrashClient::maximumReportSize;
    const QString overCap = QStringLiteral("^dropped 1 queued report: 1 over 256 KiB$");
    QTest::newRow("crash file at the cap")
        << QStringLiteral("2147480000-a.crash") << crashFileOfSize(cap) << qint64(0) << true << QString();
    QTest::newRow("crash file a byte over")
        << QStringLiteral("2147480000-a.crash") << crashFileOfSize(cap + 1) << qint64(0) << false << overCap;
    // The 300 MB are a hole in the file and take next to no disk space. The row shows that such a
    // file is judged by its size.
    QTest::newRow("300 MB crash file") << QStringLiteral("2147480000-a.crash") << QByteArray()
                                       << qint64(300) * 1024 * 1024 << false << overCap;
    QTest::newRow("300 MB message") << QStringLiteral("message-a.json") << QByteArray() << qint64(300) * 1024 * 1024
                                    << false << overCap;
    // Under the cap on disk, over it once "ab" became "<user>".
    const QByteArray names = QByteArray("ab ").repeated((cap - 64) / 3);
    QTest::newRow("message grown by scrubbing")
        << QStringLiteral("message-a.json") << QByteArray("{\"kind\": \"message\", \"message\": \"" + names + "\"}")
        << qint64(0) << false << QStringLiteral("^dropped a report to send over 512 KiB: message-a.json$");
    // A text that cannot be scrubbed is not sent at all, nor tried again.
    QTest::newRow("message that cannot be scrubbed")
        << QStringLiteral("message-a.json") << QByteArray(R"({"kind": "message", "message": "ab \ud800 ab"})")
        << qint64(0) << false << QStringLiteral("^dropped a report whose text cannot be scrubbed: message-a.json$");
}

// Runs two starts over one file. The first must send or drop it; the second must find nothing, so
// a second request or a second warning fails the test.
void TestCrashReports::queuedReportsAreCapped()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(qint64, sparseSize);
    QFETCH(bool, sent);
    QFETCH(QString, line);
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {200, "{}"};
    const QString folder = m_dir.filePath(QStringLiteral("capped-") + QString::fromLatin1(QTest::currentDataTag()));
    const QString path = folder + u'/' + name;
    QVERIFY(TestFiles::write(path, content));
    if (sparseSize > 0)
        QVERIFY(QFile::resize(path, sparseSize));
    CrashClient::Options o = options(folder, http.url(QStringLiteral("/store")));
    // The user is "ab" here, so that the row made of that name grows when it is scrubbed. The
    // other rows do not contain it as a word.
    o.user = QStringLiteral("ab");

    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(line));
    // Said once: the next start finds nothing left to drop.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^dropped")));
    for (int start = 0; start < 2; ++start) {
        CrashClient client(o);
        client.start();
        client.sendQueue();
        QVERIFY(client.flush(std::chrono::seconds(10)));
    }
    QCOMPARE(http.received.size(), sent ? 1 : 0);
    for (const HttpResponder::Received &request : std::as_const(http.received))
        QVERIFY(request.body.size() <= CrashClient::maximumBodySize);
    QVERIFY(!QFile::exists(path));
}

void TestCrashReports::queueIsPrivate_data()
{
    QTest::addColumn<bool>("folderExisted"); // made open to all by an earlier version
    QTest::newRow("new queue") << false;
    QTest::newRow("queue of an earlier version") << true;
}

// Looks at the modes after start() has made or tightened the folder, and again after
// captureMessage() has added a file, so both ways of creating files are covered.
void TestCrashReports::queueIsPrivate()
{
    QFETCH(bool, folderExisted);
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {503, "busy"}; // everything stays queued
    // The flag becomes 0 or 1 in the path, giving each row its own folder. The new queue has
    // several missing folders above it, which start() has to make.
    const QString folder = m_dir.filePath(QStringLiteral("private-%1/velbo/crashes").arg(folderExisted));
    if (folderExisted) {
        QVERIFY(QDir().mkpath(folder));
        // Qt's permissions are written as hex digits for owner, user, group and others, so 0x7755
        // is the mode 0755. It is set outright because the mode mkpath() gives depends on the
        // umask.
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
        QCOMPARE(mode(folder), 0755);
    }
    CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
    client.start();
    QCOMPARE(mode(folder), 0700);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 2); // this run's crash file and the session count
    for (const QString &file : files)
        QCOMPARE(mode(folder + u'/' + file), 0600);
    client.captureMessage(QStringLiteral("test"));
    // The server's 503 leaves the message in the queue; had it been taken, there would be no file
    // whose mode could be checked.
    QVERIFY(client.flush(std::chrono::seconds(10)));
    const QStringList messages = QDir(folder).entryList({QStringLiteral("message-*")}, QDir::Files);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(mode(folder + u'/' + messages.first()), 0600);
}

// The count of warnings depends on how far the answer got. In the first row the server has begun
// to answer, so nothing is said; in the other two no answer came, and each of the two reports is
// named in a line.
void TestCrashReports::unansweredReportIsNotSentAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("dropped"); // lines said for reports that may have arrived
    QTest::newRow("answer begun, never finished") << QStringLiteral("unfinished") << 0;
    QTest::newRow("no answer by the deadline") << QStringLiteral("deadline") << 2;
    QTest::newRow("quit while waiting") << QStringLiteral("quit") << 2;
}

// A report posted may have reached the server whatever became of the answer:
// it is never posted again, nor is the session count it carried counted
// twice.
void TestCrashReports::unansweredReportIsNotSentAgain()
{
    QFETCH(QString, how);
    QFETCH(int, dropped);
    HttpResponder http;
    QVERIFY(http.listen());
    // One answer starts with "{" and does not finish, the other is held back altogether. In both
    // cases the request has arrived, so the server may have kept it.
    http.answers["/store"] =
        how == QLatin1String("unfinished") ? HttpResponder::Answer::endless("{", 1000) : HttpResponder::Answer::held();
    const QString folder = m_dir.filePath(QStringLiteral("unanswered-") + how);
    QVERIFY(TestFiles::write(folder + QStringLiteral("/2147480003-d.crash"),
                             "signal=6\ntime=1\nrelease=r\nbacktrace:\nend\n"));
    // Five earlier runs, not yet reported. With this run the count to be carried is six.
    QVERIFY(TestFiles::write(folder + QStringLiteral("/sessions"), "5"));
    FakeClock clock;
    CrashClient::Options o = options(folder, http.url(QStringLiteral("/store")));
    o.clock = &clock;
    // Each call takes one warning only, so it is made once for each expected line. In the quit
    // case the lines come when the client is destroyed at the end of the block below.
    for (int i = 0; i < dropped; ++i)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^dropped a report sent without an answer, which the "
                                                               "server may have: .*(crash|json)$")));
    {
        CrashClient client(o);
        client.start();
        client.sendQueue();
        client.captureMessage(QStringLiteral("test"));
        // A step of zero lets work that is due at once run, without using up any of the deadline.
        clock.advance(std::chrono::milliseconds(0));
        QTRY_COMPARE(http.received.size(), 2);
        QCOMPARE(client.pending(), 2);
        if (how != QLatin1String("quit")) {
            // The deadline is the client's clock's: it has not passed yet.
            clock.advance(o.deadline - std::chrono::milliseconds(1));
            QCOMPARE(client.pending(), 2);
            clock.advance(std::chrono::milliseconds(1));
            QTRY_COMPARE(client.pending(), 0);
        }
    }
    int sessions = 0;
    for (const HttpResponder::Received &request : std::as_const(http.received))
        sessions += QJsonDocument::fromJson(request.body).object().value(QStringLiteral("sessions")).toInt();
    // Summed over both requests, where a report without a count gives 0: 5 earlier runs and this
    // one. Were the count put in both, the sum would be 12.
    QCOMPARE(sessions, 6);

    // The next start sends only what is new, counting only itself.
    http.answers["/store"] = {200, "{}"};
    QVERIFY(TestFiles::write(folder + QStringLiteral("/2147480013-n.crash"),
                             "signal=11\ntime=1\nrelease=r\nbacktrace:\nend\n"));
    CrashClient again(o);
    again.start();
    again.sendQueue();
    clock.advance(std::chrono::milliseconds(0));
    QVERIFY(again.flush(std::chrono::seconds(10)));
    // Two requests from the first client and one from this one. A report sent again would make it
    // four or more.
    QCOMPARE(http.received.size(), 3);
    const QJsonObject report = QJsonDocument::fromJson(http.received.last().body).object();
    QCOMPARE(report.value(QStringLiteral("signal")).toInt(), 11);
    QCOMPARE(report.value(QStringLiteral("sessions")).toInt(), 1);
    // System entries are asked for too, since without them Qt leaves out dangling links and FIFOs.
    // The session count must be gone as well, because the report that carried it was taken.
    QCOMPARE(
        QDir(folder).entryList({QStringLiteral("2147480*"), QStringLiteral("message-*"), QStringLiteral("sessions*")},
                               QDir::AllEntries | QDir::System),
        QStringList());
}

// Shows both sides of the rule for the count: a refused report gives it back, an accepted one ends
// it. The fake clock moves by zero only, so pending() can reach 0 here through an answer but not
// through the deadline.
void TestCrashReports::sessionsStayUntilAReportIsTaken()
{
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {503, "busy"};
    const QString folder = m_dir.filePath(QStringLiteral("sessions"));
    QVERIFY(TestFiles::write(folder + QStringLiteral("/2147480004-e.crash"),
                             "signal=6\ntime=1\nrelease=r\nbacktrace:\nend\n"));
    FakeClock clock;
    CrashClient::Options o = options(folder, http.url(QStringLiteral("/store")));
    o.clock = &clock;
    {
        // The first run's report is turned away for now.
        CrashClient client(o);
        client.start();
        client.sendQueue();
        clock.advance(std::chrono::milliseconds(0));
        QTRY_COMPARE(http.received.size(), 1);
        // Its answer taken, not the deadline passed: unanswered, it would
        // never be sent again.
        QTRY_COMPARE(client.pending(), 0);
    }
    QCOMPARE(QJsonDocument::fromJson(http.received.first().body).object().value(QStringLiteral("sessions")).toInt(), 1);
    // The second run sends it again, with both runs counted.
    http.answers["/store"] = {200, "{}"};
    {
        CrashClient client(o);
        client.start();
        client.sendQueue();
        clock.advance(std::chrono::milliseconds(0));
        QTRY_COMPARE(http.received.size(), 2);
        QTRY_COMPARE(client.pending(), 0);
    }
    // The first run's count of 1 was kept when its report was refused, and the second run adds
    // itself: 1 + 1 = 2.
    QCOMPARE(QJsonDocument::fromJson(http.received.last().body).object().value(QStringLiteral("sessions")).toInt(), 2);
    // Taken: the count starts again.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/sessions")));
}

// Two sizes test the two bounds of the queue, its number of reports and its bytes. A server that
// takes and one that refuses leave different files behind.
void TestCrashReports::queueIsBounded_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("serverTakes");
    const qint64 underCap = CrashClient::maximumReportSize - 1024;
    QTest::newRow("10,000 small reports, server refusing") << 10000 << qint64(1024) << false;
    QTest::newRow("10,000 small reports, server taking") << 10000 << qint64(1024) << true;
    QTest::newRow("500 reports under the cap, server refusing") << 500 << underCap << false;
    QTest::newRow("500 reports under the cap, server taking") << 500 << underCap << true;
}

// However much earlier runs left, a start reads and sends a few reports, one
// at a time, after the event loop has begun; the queue keeps the newest that
// fit its bound and drops the oldest, in one line.
void TestCrashReports::queueIsBounded()
{
    QFETCH(int, count);
    QFETCH(qint64, size);
    QFETCH(bool, serverTakes);
    HttpResponder http;
    QVERIFY(http.listen());
    FakeClock clock;
    CrashClient::Options o =
        options(m_dir.filePath(QStringLiteral("bounded-%1-%2-%3").arg(count).arg(size).arg(serverTakes)),
                http.url(QStringLiteral("/store")));
    o.clock = &clock;
    CrashClient client(o);
    int mostAtOnce = 0;
    // Set after the client exists because it refers to it. Called for each request, it notes how
    // many reports are pending at that moment, which shows whether a second one was started before
    // the first was answered.
    http.handler = [&](const HttpResponder::Received &) {
        mostAtOnce = std::max(mostAtOnce, client.pending());
        return serverTakes ? HttpResponder::Answer{200, "{}"} : HttpResponder::Answer{503, "busy"};
    };
    // Report i is i seconds old-to-new: the highest numbers are the newest.
    const QByteArray head = "{\"kind\": \"message\", \"message\": \"x\"}";
    for (int i = 0; i < count; ++i) {
        // Five digits with leading zeros make the order of the names the order of the numbers,
        // which the sorted comparison at the end needs.
        const QString path = o.folder + QStringLiteral("/message-%1.json").arg(i, 5, 10, QChar(u'0'));
        QVERIFY(TestFiles::write(path, head));
        QVERIFY(QFile::resize(path, size)); // the rest blank: a hole on the disk
        // Comes last for each file, since writing and resizing both set the modification time to
        // now.
        QVERIFY(setAge(path, i));
    }

    client.start();
    client.sendQueue();
    // Nothing of the queue is touched before the event loop runs.
    QCOMPARE(client.reportsRead(), 0);
    const auto messages = [&o] {
        QStringList names = QDir(o.folder).entryList({QStringLiteral("message-*.json")}, QDir::Files);
        names.sort();
        return names;
    };
    QCOMPARE(messages().size(), count);
    QCOMPARE(http.received.size(), 0);

    // The tighter of the two bounds decides. Were they 50 reports and 5 MiB, reports of 261,120
    // bytes would fit 20 times (5,242,880 / 261,120) and those of 1 KiB 50 times.
    const qint64 fitting = std::min<qint64>(CrashClient::maximumQueuedReports, CrashClient::maximumQueuedBytes / size);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^dropped %1 queued reports: %1 oldest beyond").arg(count - fitting)));
    // Made before the clock moves, so that the signal cannot be sent before anyone listens. The
    // wait below is in real time, because disk and network do not follow the fake clock.
    QSignalSpy idle(&client, &CrashClient::idle);
    clock.advance(std::chrono::milliseconds(0));
    QVERIFY(idle.wait(30000));
    const int share = CrashClient::maximumSentPerStart;
    // Only the reports to be sent are opened. The thousands that are dropped are removed without
    // being read, so the cost of a start does not grow with their content.
    QCOMPARE(client.reportsRead(), share);
    QCOMPARE(http.received.size(), share);
    QCOMPARE(mostAtOnce, 1);

    // The newest that fit stay, less what the server took: the oldest of them.
    QStringList expected;
    // If 20 of 500 fit and 5 are sent at a start, a refusing server leaves 480 to 499. A taking
    // one gets the oldest five of those, 480 to 484, and 485 to 499 stay.
    for (int i = count - int(fitting) + (serverTakes ? share : 0); i < count; ++i)
        expected << QStringLiteral("message-%1.json").arg(i, 5, 10, QChar(u'0'));
    QCOMPARE(messages(), expected);
}

// None of the five is a regular file, though each has a report's name. The two links with a target
// show that what a link leads to does not matter, whether it would block or could be read.
void TestCrashReports::onlyFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo");
    QTest::newRow("link to the user's notes") << QStringLiteral("link to notes");
    QTest::newRow("socket") << QStringLiteral("socket");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
}

// What stands in the queue and is no file is never opened: a FIFO would hold
// the start for ever, a link would send what it leads to. It goes (the name
// only), and the real report beside it is sent.
void TestCrashReports::onlyFilesAreRead()
{
    // Sets one odd entry beside a real report, lets one client go through both, and then checks
    // that the entry is gone, its target untouched and the real report delivered.
    QFETCH(QString, kind);
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {200, "{}"};
    // replace() changes the string it is called on, so it works on a copy; `kind` is still
    // compared further down.
    const QString folder = m_dir.filePath(QStringLiteral("odd-") + QString(kind).replace(u' ', u'-'));
    const QString odd = folder + QStringLiteral("/2147480005-f.crash");
    const QString real = folder + QStringLiteral("/2147480006-g.crash");
    QVERIFY(TestFiles::write(real, "signal=6\ntime=1\nrelease=r\nbacktrace:\nend\n"));
    // The notes lie beside the queue folder and not in it, so they can only be reached through the
    // link.
    const QString notes = folder + QStringLiteral("-notes");
    QVERIFY(TestFiles::write(notes, "signal=11\nmy notes\n"));
    const QString fifo = folder + QStringLiteral("/pipe");
    const QByteArray oddName = QFile::encodeName(odd);
    // Covers two rows: the FIFO stands either under the report's own name or as "pipe", for the
    // link to lead to. As "pipe" it has no report suffix and does not count among the dropped.
    if (kind.contains(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(kind == QLatin1String("fifo") ? odd : fifo).constData(), 0600), 0);
    if (kind == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, odd));
    if (kind == QLatin1String("link to notes"))
        QVERIFY(QFile::link(notes, odd));
    if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(folder + QStringLiteral("/nothing"), odd));
    // Held outside the branch so that the socket is still there when the client starts.
    std::unique_ptr<TestFiles::Socket> socket;
    if (kind == QLatin1String("socket")) {
        socket = std::make_unique<TestFiles::Socket>(odd);
        QVERIFY(socket->isBound());
    }

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^dropped 1 queued report: 1 not files$")));
    CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
    client.start();
    client.sendQueue();
    QVERIFY(client.flush(std::chrono::seconds(10)));
    // One read for two entries: the odd one was judged without being opened as a report.
    QCOMPARE(client.reportsRead(), 1);
    QCOMPARE(http.received.size(), 1);
    QVERIFY(!http.received.first().body.contains("notes"));
    QVERIFY(!QFile::exists(real));
    struct stat st
    {};
    // lstat looks at the entry itself. QFile::exists() follows links and would call a dangling
    // link absent even if it were still there.
    QVERIFY(::lstat(oddName.constData(), &st) != 0);
    QCOMPARE(TestFiles::read(notes), QByteArray("signal=11\nmy notes\n"));
}

// Only start() is called, with no endpoint, so the count is the one thing that could hold it up:
// opening a FIFO to read waits until someone writes. If start() did that, the test would hang
// here.
void TestCrashReports::sessionCountThatIsAFifoIsNotWaitedFor()
{
    const QString folder = m_dir.filePath(QStringLiteral("sessions-fifo"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/sessions")).constData(), 0600), 0);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^session count .*/sessions is a FIFO - not a file: this "
                                                           "run is not counted$")));
    CrashClient client(options(folder, QUrl()));
    client.start(); // returns: the FIFO is not opened for reading
    // Nor replaced: it is no file of ours.
    struct stat st
    {};
    QCOMPARE(::lstat(QFile::encodeName(folder + QStringLiteral("/sessions")).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TestCrashReports::sessionCountThatIsNoFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to the user's notes") << QStringLiteral("notes");
    QTest::newRow("link to another user's file") << QStringLiteral("other");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
}

// The session count is a file of the queue's own: a link or a FIFO there is
// left as it is, never written through nor removed when a report is taken,
// and the run goes uncounted with one line.
void TestCrashReports::sessionCountThatIsNoFileIsLeftAlone()
{
    QFETCH(QString, kind);
    const QString folder = m_dir.filePath(QStringLiteral("sessions-link-") + kind);
    // The target lies beside the queue folder, so a change to it can only come through the link.
    // In the FIFO row it is written as well but nothing leads to it.
    const QString target = folder + QStringLiteral("-target");
    const QString sessions = folder + QStringLiteral("/sessions");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(TestFiles::write(folder + QStringLiteral("/2147480007-h.crash"),
                             "signal=6\ntime=1\nrelease=r\nbacktrace:\nend\n"));
    if (kind != QLatin1String("dangling"))
        QVERIFY(TestFiles::write(target, "the user's notes\n"));
    if (kind == QLatin1String("other")) {
        VELBO_REQUIRE_ROOT("a file of another user takes root to make");
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    }
    // 0x6644 is the mode 0644 in Qt's hex digits. For the dangling link there is no target and the
    // call fails, which is allowed for that row only.
    QVERIFY(QFile::setPermissions(target, QFile::Permissions(0x6644)) || kind == QLatin1String("dangling"));
    const bool fifo = kind == QLatin1String("fifo");
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(sessions).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(target, sessions));
    struct stat before
    {};
    // Follows the path to the target. The dangling row remembers that there was none, so a file
    // made through the link would show up afterwards.
    const bool targetExisted = ::stat(QFile::encodeName(target).constData(), &before) == 0;

    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {200, "{}"};
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^session count .*/sessions is %1 - not a file: this "
                                                           "run is not counted$")
                                                .arg(fifo ? "a FIFO" : "a link")));
    // The line about the count is taken by ignoreMessage first. Any other warning, such as one
    // about a failed write or removal, fails the test.
    QTest::failOnWarning(otherThanTheHandlersLine());
    CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
    client.start();
    client.sendQueue();
    QVERIFY(client.flush(std::chrono::seconds(10)));
    // Taken, with no count: the entry is no count of ours.
    QCOMPARE(http.received.size(), 1);
    // A missing value also reads as 0, so this holds whether the field is absent or zero. The
    // report itself still has to go: an unusable count does not hold it back.
    QCOMPARE(QJsonDocument::fromJson(http.received.first().body).object().value(QStringLiteral("sessions")).toInt(), 0);

    struct stat link
    {};
    QCOMPARE(::lstat(QFile::encodeName(sessions).constData(), &link), 0);
    QVERIFY(fifo ? S_ISFIFO(link.st_mode) : S_ISLNK(link.st_mode));
    struct stat after
    {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &after) == 0, targetExisted);
    if (targetExisted) {
        QCOMPARE(TestFiles::read(target), QByteArray("the user's notes\n"));
        // The same inode shows that the target was not replaced by a new file with the same text,
        // as writing a copy and renaming it would do. Owner and mode would show a change made in
        // place.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(int(after.st_mode & 07777), 0644);
    }
}

void TestCrashReports::queueThatIsNotOurFolderIsNotUsed_data()
{
    // The second column is put into a regular expression as it is, which is why the brackets
    // around the uid are escaped there.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("link to the user's projects") << QStringLiteral("link") << QStringLiteral("is a link");
    QTest::newRow("dangling link") << QStringLiteral("dangling") << QStringLiteral("is a link");
    QTest::newRow("folder of another user")
        << QStringLiteral("other") << QStringLiteral("belongs to another user \\(uid 65534\\)");
    QTest::newRow("a file") << QStringLiteral("file") << QStringLiteral("is a file");
    // The program's state folder a link to one that holds a "crashes" folder.
    QTest::newRow("state folder a link") << QStringLiteral("parent link")
                                         << QStringLiteral("is reached through .*/state/velbo, which is a link");
}

// The queue's folder is closed to others, pruned and sent from: only a folder
// of the user's own, reached by no link, is used. Anything else is said in
// one line, and nothing there is changed, deleted or sent.
void TestCrashReports::queueThatIsNotOurFolderIsNotUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {200, "{}"};
    const QString base = m_dir.filePath(QStringLiteral("not-ours-") + kind);
    const QString projects = base + QStringLiteral("/projects");
    const QString queue = base + QStringLiteral("/state/velbo/crashes");
    const QString stateHome = base + QStringLiteral("/state");
    // The last part of the path must be free for the link: "velbo" itself in the row with the
    // linked state folder, and "crashes" in the others.
    if (kind == QLatin1String("parent link"))
        QVERIFY(QDir().mkpath(stateHome));
    else
        QVERIFY(QDir().mkpath(QFileInfo(queue).path()));
    // More than the queue keeps, a report too large, and a file beside them.
    const auto fill = [](const QString &folder) {
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < CrashClient::maximumQueuedReports + 10; ++i) {
            const QString path = folder + QStringLiteral("/notes-%1.json").arg(i, 3, 10, QChar(u'0'));
            QVERIFY(TestFiles::write(path, "{\"kind\": \"message\", \"message\": \"mine\"}"));
            QVERIFY(setAge(path, i));
        }
        QVERIFY(TestFiles::write(folder + QStringLiteral("/2147480009-z.crash"),
                                 crashFileOfSize(CrashClient::maximumReportSize + 1)));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/sessions"), "7"));
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    };
    if (kind == QLatin1String("link")) {
        fill(projects);
        QVERIFY(QFile::link(projects, queue));
    } else if (kind == QLatin1String("parent link")) {
        // The link "velbo" leads to `projects`, so the path of the queue ends in this "crashes"
        // folder. The folder is a real one; only the step above it is a link.
        fill(projects + QStringLiteral("/crashes"));
        QVERIFY(QFile::link(projects, stateHome + QStringLiteral("/velbo")));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(projects, queue));
    } else if (kind == QLatin1String("other")) {
        VELBO_REQUIRE_ROOT("a folder of another user takes root to make");
        fill(queue);
        QCOMPARE(::chown(QFile::encodeName(queue).constData(), 65534, 65534), 0);
    } else {
        QVERIFY(TestFiles::write(queue, "not a folder"));
    }
    // Lists each entry below `base` with type and mode, owner, size and modification time, so a
    // change to any of them makes two listings differ. lstat describes a link itself, and the
    // iterator does not enter linked folders; the projects are still listed under their real path.
    const auto state = [&base] {
        QStringList lines;
        QDirIterator it(base, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st
            {};
            ::lstat(QFile::encodeName(path).constData(), &st);
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(path)
                         .arg(st.st_mode, 0, 8)
                         .arg(st.st_uid)
                         .arg(st.st_size)
                         .arg(qint64(st.st_mtim.tv_sec));
        }
        // The iterator gives no fixed order, so without sorting two listings of the same files
        // could differ.
        lines.sort();
        return lines;
    };
    const QStringList before = state();

    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^crash reports off: the queue .*/velbo/crashes ") + problem + u'$'));
    QTest::failOnWarning(otherThanTheHandlersLine());
    {
        CrashClient::Options o = options(queue, http.url(QStringLiteral("/store")));
        // The state folder is named as root, so that a link between it and the queue, as in the
        // last row, can be told by its path.
        o.root = stateHome;
        CrashClient client(o);
        client.start();
        client.sendQueue();
        // A message taken now would have to be written to the queue first. With the queue refused
        // it must neither be sent nor leave a file.
        client.captureMessage(QStringLiteral("Velbo Quay test report"));
        // Waits for the queue's turn too, were there one.
        QVERIFY(client.flush(std::chrono::seconds(10)));
        QCOMPARE(client.reportsRead(), 0);
    }
    QCOMPARE(http.received.size(), 0);
    // Compared after the client is gone, so what it does when it is destroyed is covered as well.
    QCOMPARE(state(), before);
}

void TestCrashReports::crashedChildLeavesReport_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::newRow("null write") << QStringLiteral("segv") << SIGSEGV;
    QTest::newRow("abort") << QStringLiteral("abort") << SIGABRT;
}

// Crashes a real child, since a signal handler cannot be tried in the test's own process without
// ending it. The file the child leaves is then checked as text and as the report made from it.
void TestCrashReports::crashedChildLeavesReport()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    const QString folder = m_dir.filePath(QStringLiteral("child-") + how);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Under the address sanitizer the signals are ours, not its.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Added after whatever is already set, with a colon between: "detect_leaks=0" becomes
    // "detect_leaks=0:handle_segv=0:handle_abort=0". The caller's other options stay in force.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":"))
                   + QStringLiteral("handle_segv=0:handle_abort=0"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(VELBO_CRASHCHILD), {folder, how});
    QVERIFY(child.waitForFinished(WorkProgress::hungMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // After a crash QProcess gives the signal's number as exit code on Unix. A handler that ended
    // the process by exiting would fail here and in the line above.
    QCOMPARE(child.exitCode(), signal); // re-raised: the process died of it

    const QStringList files = reports(folder);
    QCOMPARE(files.size(), 1);
    QFile file(QDir(folder).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.startsWith("signal=" + QByteArray::number(signal) + "\ntime="), text.constData());
    QVERIFY(text.contains("\nrelease=velbo-quay-linux@1.2+7\nbacktrace:\n"));
    // The last line of a crash file is "end", so its presence shows that the handler got through
    // the whole backtrace before the process died.
    QVERIFY(text.endsWith("end\n"));
    const QJsonObject report = CrashClient::crashReport(text);
    QCOMPARE(report.value(QStringLiteral("signal")).toInt(), signal);
    QVERIFY(!report.value(QStringLiteral("backtrace")).toArray().isEmpty());
    QVERIFY(report.value(QStringLiteral("time")).toString().endsWith(u'Z'));
}

// Follows one crash file from the disk to the server: held until sendQueue(), scrubbed, joined by
// the session count, removed, and not sent by a later client.
void TestCrashReports::nextStartDeliversOnceScrubbed()
{
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/api/7/store/"] = {200, "{}"};
    const QString folder = m_dir.filePath(QStringLiteral("deliver"));
    // Left by a run that has ended (no such process), and an empty one of a clean run.
    TestFiles::write(folder + QStringLiteral("/2147480000-a.crash"),
                     "signal=11\ntime=1700000000\nrelease=velbo-quay-linux@1.1+6\nbacktrace:\n"
                     "/home/evanovakova/.local/opt/velbo/current/bin/velbo(+0x1234) [0x55]\nend\n");
    TestFiles::write(folder + QStringLiteral("/2147480001-b.crash"), {});
    TestFiles::write(folder + QStringLiteral("/sessions"), "3");

    {
        CrashClient client(options(folder, http.url(QStringLiteral("/api/7/store/"))));
        client.start();
        // Nothing goes before it is asked for: once the board is up.
        QVERIFY(client.flush(std::chrono::seconds(10)));
        QCOMPARE(http.received.size(), 0);
        client.sendQueue();
        QVERIFY(client.flush(std::chrono::seconds(10)));
    }
    QCOMPARE(http.received.size(), 1);
    const HttpResponder::Received &sent = http.received.first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.header("x-velbo-key"), QByteArray("0123456789abcdef0123456789abcdef"));
    QVERIFY(!sent.body.contains("evanovakova"));
    const QJsonObject report = QJsonDocument::fromJson(sent.body).object();
    QCOMPARE(report.value(QStringLiteral("kind")).toString(), QStringLiteral("crash"));
    QCOMPARE(report.value(QStringLiteral("signal")).toInt(), 11);
    QCOMPARE(report.value(QStringLiteral("release")).toString(), QStringLiteral("velbo-quay-linux@1.1+6"));
    // The file's time is in seconds since 1970; 1,700,000,000 becomes this UTC text. The release
    // is the one from the file, 1.1, not that of the running client, 1.2.
    QCOMPARE(report.value(QStringLiteral("time")).toString(), QStringLiteral("2023-11-14T22:13:20Z"));
    QCOMPARE(report.value(QStringLiteral("sessions")).toInt(), 4); // three before, and this run
    QCOMPARE(report.value(QStringLiteral("backtrace")).toArray().first().toString(),
             QStringLiteral("~/.local/opt/velbo/current/bin/velbo(+0x1234) [0x55]"));
    // Delivered reports and the empty file are gone; this run's own file stays open.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/2147480000-a.crash")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/2147480001-b.crash")));

    // The next start sends nothing again.
    CrashClient again(options(folder, http.url(QStringLiteral("/api/7/store/"))));
    again.start();
    again.sendQueue();
    QVERIFY(again.flush(std::chrono::seconds(10)));
    QCOMPARE(http.received.size(), 1);
}

// The 503 must leave the file in place when the first client ends. Two requests in all show that
// it was tried once by each client.
void TestCrashReports::refusedReportWaitsForNextStart()
{
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {503, "busy"};
    const QString folder = m_dir.filePath(QStringLiteral("refused"));
    const QString report = folder + QStringLiteral("/2147480002-c.crash");
    TestFiles::write(report, "signal=6\ntime=1\nrelease=r\nbacktrace:\nend\n");
    {
        CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
        client.start();
        client.sendQueue();
        QVERIFY(client.flush(std::chrono::seconds(10)));
    }
    QVERIFY(QFile::exists(report));
    http.answers["/store"] = {200, "{}"};
    CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
    client.start();
    client.sendQueue();
    QVERIFY(client.flush(std::chrono::seconds(10)));
    QCOMPARE(http.received.size(), 2);
    QVERIFY(!QFile::exists(report));
}

// Both kinds of refusal keep a report for another try. The difference is the end: 400 and 422
// count towards giving it up, 503 and 429 do not.
void TestCrashReports::refusingServerHoldsNothingBack_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("dropped"); // after maximumRefusals answers
    QTest::newRow("bad request") << 400 << true;
    QTest::newRow("unprocessable") << 422 << true;
    // "Later": tried again, but behind the others.
    QTest::newRow("unavailable") << 503 << false;
    QTest::newRow("too many requests") << 429 << false;
}

// Seven reports queued and every one turned away: each start takes those
// tried least recently first, so the newest and a new crash go at the
// second start; a refused report is tried a bounded number of times.
void TestCrashReports::refusingServerHoldsNothingBack()
{
    QFETCH(int, status);
    QFETCH(bool, dropped);
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {status, "no"};
    const QString folder = m_dir.filePath(QStringLiteral("refusing-%1").arg(status));
    const auto queue = [&folder](const QString &name, int age) {
        const QString path = folder + u'/' + name;
        // The message is the file's own name, which lets the body of a request tell which file it
        // came from.
        QVERIFY(TestFiles::write(path, "{\"kind\": \"message\", \"message\": \"" + name.toUtf8() + "\"}"));
        QVERIFY(setAge(path, age));
    };
    for (int i = 0; i < 7; ++i)
        queue(QStringLiteral("message-%1.json").arg(i), i);
    QHash<QString, int> tries;
    // One whole run of the program: a fresh client sends its share and ends. The requests are then
    // counted by name and cleared, so the next run does not count them again.
    const auto start = [&] {
        CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
        client.start();
        client.sendQueue();
        QVERIFY(client.flush(std::chrono::seconds(10)));
        for (const HttpResponder::Received &request : std::as_const(http.received))
            ++tries[QJsonDocument::fromJson(request.body).object().value(QStringLiteral("message")).toString()];
        http.received.clear();
    };
    // One line for each report once it is given up.
    for (int i = 0; dropped && i < 8; ++i)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^dropped a report the server refused 3 times: ")));
    start();
    QCOMPARE(tries.size(), CrashClient::maximumSentPerStart);
    // Newer than all the others, so if age alone decided it would be last again and again behind
    // the refused ones.
    queue(QStringLiteral("message-new.json"), 100);
    start();
    // Everything queued has been tried once, the oldest twice.
    QCOMPARE(tries.size(), 8);
    QCOMPARE(tries.value(QStringLiteral("message-5.json")), 1);
    QCOMPARE(tries.value(QStringLiteral("message-new.json")), 1);
    QCOMPARE(tries.value(QStringLiteral("message-0.json")), 2);

    // Six starts in all. At five each that is 30 tries, enough for the 24 that eight reports need
    // to be refused three times. Where none is dropped, 30 tries over eight give each 3 or 4, so
    // least and most differ by one.
    for (int i = 0; i < 4; ++i)
        start();
    const int most = std::ranges::max(tries.values());
    const QStringList left = QDir(folder).entryList({QStringLiteral("message-*")}, QDir::Files);
    if (dropped) {
        QCOMPARE(most, CrashClient::maximumRefusals);
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left.size(), 8);
        QCOMPARE(std::ranges::min(tries.values()), most - 1); // taken in turn
    }
}

// No row gives a client; they differ in whether the old "sendCrashReports" setting goes. A bare
// build leaves it alone, while a packaged one removes it even when it then finds no endpoint it
// can use.
void TestCrashReports::clientStartsOnlyInPackagedBuild_data()
{
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("client");
    QTest::addColumn<bool>("keyRemoved");
    QTest::newRow("bare build") << true << QStringLiteral("https://reports.velbo.app/api/7/") << false << false;
    QTest::newRow("packaged, no endpoint") << false << QString() << false << true;
    QTest::newRow("packaged, plain http elsewhere")
        << false << QStringLiteral("http://reports.velbo.app/api/7/") << false << true;
}

void TestCrashReports::clientStartsOnlyInPackagedBuild()
{
    QFETCH(bool, bare);
    QFETCH(QString, endpoint);
    // Named after the row, so the setting stored by one row is not found by the next.
    Defaults defaults(QStringLiteral("crash-start-")
                      + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(defaults.setBoolean(QStringLiteral("sendCrashReports"), false));
    const auto client = CrashReports::start(defaults, bare, endpoint, QStringLiteral("key"));
    QTEST(client != nullptr, "client");
    QTEST(!defaults.contains(QStringLiteral("sendCrashReports")), "keyRemoved");
    CrashReports::sendTestReport(client.get()); // no client: nothing, and no crash
}

void TestCrashReports::testMessageIsFlushed()
{
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/store"] = {200, "{}"};
    const QString folder = m_dir.filePath(QStringLiteral("message"));
    CrashClient client(options(folder, http.url(QStringLiteral("/store"))));
    // Neither start() nor flush() is called here. That the request has arrived when this returns
    // shows that sendTestReport() itself waits for the delivery.
    CrashReports::sendTestReport(&client);
    QCOMPARE(http.received.size(), 1);
    const QJsonObject report = QJsonDocument::fromJson(http.received.first().body).object();
    QCOMPARE(report.value(QStringLiteral("message")).toString(), QStringLiteral("Velbo Quay test report"));
    QCOMPARE(report.value(QStringLiteral("release")).toString(), QStringLiteral("velbo-quay-linux@1.2+7"));
    // An empty folder means that the message was removed once taken. As start() was not called, no
    // crash file of this run is expected here either.
    QVERIFY(reports(folder).isEmpty());
}

// Runs the real program, so the option is tested together with the code that reads it and with the
// exit code a caller would see.
void TestCrashReports::ravloTestExitsZero()
{
    // A bare build starts no client and still ends with 0.
    QProcess velbo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    // Lets the program start without a display. The settings folder above keeps it away from the
    // user's own configuration.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    velbo.setProcessEnvironment(env);
    velbo.start(QStringLiteral(VELBO_EXECUTABLE), {QStringLiteral("--ravlo-test")});
    QVERIFY(velbo.waitForFinished(WorkProgress::hungMs));
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), 0);
}

// Makes a main() with a QCoreApplication, which has the event loop that network, timers and
// signals need but asks for no display. The moc output is included below because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestCrashReports)
#include "tst_crashreports.moc"
