/*
 * Tests the update code in two layers: a scripted framework checks what the wrapper decides, and a
 * real ReleaseUpdater runs against a loopback HTTP responder for whatever touches the network or
 * the disk. The end-to-end tests build an install in a temporary folder, pack and sign an archive,
 * serve a feed, start a check or an install, and then read callbacks, notices, log lines and the
 * folder itself. Settings go into the Config before the updater is built from it, callbacks onto
 * the updater before the event loop runs. The temporary folder and the key pair are shared, so
 * installs carry names of their own, while notices and the language are process-wide and are reset
 * after each test.
 */
#include "DesktopScheme.h"
#include "FakeClock.h"
#include "HttpResponder.h"
#include "L.h"
#include "MoveOffer.h"
#include "Notice.h"
#include "OldReleases.h"
#include "ReleaseFolder.h"
#include "ReleaseUpdater.h"
#include "RunModes.h"
#include "TestFiles.h"
#include "TypedKeys.h"
#include "UpdateFeed.h"
#include "UpdateLeftovers.h"
#include "UpdateTexts.h"
#include "Updates.h"
#include "VelboButtonStyle.h"
#include "canvas/Fonts.h"
#include "WorkProgress.h"

#include "PixelProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

// An updater underneath the wrapper that the test drives.
class FakeFramework : public UpdateFramework
{
public:
    // Both answers come straight from the fields below, so a test can change what the wrapper sees
    // between two calls without running an event loop.
    bool sessionInProgress() const override { return session; }
    bool canCheckForUpdates() const override { return canCheck; }
    // The two requests are only counted. The test plays the updater's reply itself by calling
    // onValidUpdateFound() and onCycleFinished(), which keeps the order of events in its hands.
    void checkForUpdateInformation() override { ++probes; }
    void checkForUpdates() override { ++dialogs; }

    // The defaults describe an idle updater that is able to check, which makes Updates::check()
    // start a probe. A running session, or canCheck set to false, sends it to checkForUpdates()
    // instead.
    bool session = false;
    bool canCheck = true;
    int probes = 0;
    int dialogs = 0;
};

// An Ed25519 key pair, new for each object. A signature made by one Keys does not verify under the
// public key of another, which is what the "signed by another key" row builds on.
struct Keys
{
    // Both buffers need their full length before the constructor's body runs: libsodium gets bare
    // pointers and writes 32 and 64 bytes through them without knowing how much room there is.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    Keys()
    {
        // sodium_init() returns 1 when the library was started before, so a second Keys in the
        // same process passes; only a negative result is a failure.
        if (sodium_init() < 0)
            qFatal("libsodium did not start");
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }

    // Makes a detached signature, 64 bytes apart from the data, so the archive is served unchanged
    // and the signature travels in the feed. The null argument declines the length, which is the
    // same for any input.
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

// Writes one feed entry without checking anything, so that bad versions, sizes and signatures
// reach the parser as given. The size goes in as a double because that is how Qt builds a JSON
// number; whole numbers up to 2^53 stay exact, far above the sizes used here. A 64-byte signature
// becomes 88 characters of base64.
QJsonObject entry(const QString &version, const QUrl &archive, qint64 size, const QByteArray &signature)
{
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("archive"), archive.toString()},
                       {QStringLiteral("size"), double(size)},
                       {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())},
                       {QStringLiteral("page"), QStringLiteral("https://velbo.app/download")}};
}

// Wraps the entries in the object the parser looks for. An empty array still makes a valid feed,
// one that has no release and no error, which is how
// checkWhileBackgroundRunsShowsProgressAndResult() gets its answer of "nothing new".
QByteArray feed(const QJsonArray &versions)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("versions"), versions}}).toJson();
}

// Asks for the list again in each round, since closing a notice takes it out of Notice::open() and
// a list fetched once would go stale. The loop ends only because of that removal.
void closeAllNotices()
{
    while (!Notice::open().isEmpty())
        Notice::close(Notice::open().first()->buttons().first());
}

// The visible top-level windows of a kind.
template<typename Window>
QList<Window *> shown()
{
    QList<Window *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A closed box can stay among the top-level widgets until its deferred deletion runs, so
        // only visible ones count as shown.
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

// Looks through the whole widget tree below the window, so buttons inside a button box are found
// too. The text must match exactly and is the translated one; the result is null when no visible
// button carries it.
QAbstractButton *buttonNamed(QWidget *window, const QString &text)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// What is left in an install folder, hidden leftovers included.
QStringList entriesOf(const QString &folder)
{
    // Sorted by name, so the result can be compared with a literal list. Links are listed under
    // their own name, which is why "current" appears beside the folder it points to.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Downloads under way in an install folder: named ones, and the unnamed
// files this process holds open there (where the file system has them).
int partialDownloads(const QString &folder)
{
    int found = 0;
    for (const QString &entry : entriesOf(folder))
        found += entry.startsWith(QLatin1String(".download-"));
    // The path is made canonical because the links under /proc show resolved paths. The closing
    // slash keeps a sibling out: with ".../opt/" a file in ".../opt2" does not match.
    const QString inside = QFileInfo(folder).canonicalFilePath() + u'/';
    // The link of an open file without a name ends in " (deleted)" and leads nowhere, so the
    // System filter is needed to have it listed. A named download that is open has no such ending
    // and is therefore counted once, by the loop above.
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        found += fd.symLinkTarget().startsWith(inside) && fd.symLinkTarget().endsWith(QLatin1String(" (deleted)"));
    return found;
}

// The limit of a request that ends a user's check, where one does.
enum class Limit { none, silence, deadline };

// A server that takes the request and then says nothing ("silent"), or
// sends a byte every 50 ms and never ends ("trickle").
HttpResponder::Answer lateAnswer(const QString &server)
{
    // The two servers reach different limits. A held answer lets the silence limit run out; a byte
    // every 50 ms arrives about eight times within a silence limit of 400 ms, so only the limit on
    // the whole request can end it.
    if (server == QLatin1String("silent"))
        return HttpResponder::Answer::held();
    HttpResponder::Answer answer;
    answer.stream = [] { return QByteArray(" "); };
    answer.every = std::chrono::milliseconds(50);
    return answer;
}

// Whether a process runs: false once it is gone or has ended unreaped.
bool running(qint64 pid)
{
    // A signal test with kill(pid, 0) would still succeed for a process that has ended but was not
    // reaped, so the state letter is read instead. A stat file that cannot be opened means the
    // process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state …": the name may hold anything but ends at the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // The state stands two characters after the closing bracket: in "42 (tar) Z 1" the bracket is
    // at 7 and the letter at 9. Z is a process that has ended and waits to be reaped, X a dead
    // one. The size is checked first, so a cut-off line reads as not running.
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid)
{
    // Takes a snapshot of the direct children only. Entries of /proc without a stat file to read,
    // and processes that went away after the listing, are passed over.
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Splitting starts after the name, which may itself contain blanks or brackets. "42 (tar)
        // S 17 ..." leaves "S", "17" and so on, so the parent is the field at index 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children << entry.toLongLong();
    }
    return children;
}

// A release folder as the packaging makes it: the marker with its version.
void makeRelease(const QString &folder, const QString &version)
{
    // The wording matters as well as the file: in updatesKeepCurrentAndPrevious() a folder whose
    // marker says something else is left alone by pruning. The program's content names its
    // version, so reading it through "current" tells which release the link leads to.
    TestFiles::write(folder + QStringLiteral("/VELBO-RELEASE"), "Velbo release " + version.toUtf8() + "+7\n");
    TestFiles::write(folder + QStringLiteral("/bin/velbo"), "program " + version.toUtf8());
}

// What an updater launches and shows, kept for the test to read.
struct Recorded
{
    QStringList launched;
    QStringList failures;
    QList<ReleaseUpdater::Progress> progress;

    // Changes the Config, so it must be called before the updater is built from it. The stored
    // function captures this object, which therefore has to outlive the updater; the tests declare
    // it first. Returning true reports a successful start, though nothing is started.
    void launchesOf(ReleaseUpdater::Config &config)
    {
        config.relauncher.launch = [this](const QString &program, const QStringList &) {
            launched << program;
            return true;
        };
    }
    // Called after construction, on the updater itself. It takes over failures and progress but
    // leaves showDialog as it is, so the real offer box opens and a test can press its buttons.
    void watch(ReleaseUpdater &updater)
    {
        updater.showFailure = [this](const QString &why) { failures << why; };
        updater.showProgress = [this](const ReleaseUpdater::Progress &p) { progress << p; };
    }
};

} // namespace

// QTest columns can carry these enums once they are known as metatypes. The macro specialises a Qt
// template, so it stands at global scope even though Limit is declared in the unnamed namespace.
Q_DECLARE_METATYPE(UpdateFramework::Cycle)
Q_DECLARE_METATYPE(Limit)

class TestUpdates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs the private slots in the order written here: initTestCase() once at the start,
    // cleanup() after each test and each data row, and a slot ending in _data before the test it
    // feeds.
    void initTestCase();
    void cleanup();
    // The feed
    void parse_data();
    void parse();
    void compareVersions_data();
    void compareVersions();
    void newestIsStrictlyNewer();
    void oversizedEntriesSayTheSizeWritten_data();
    void oversizedEntriesSayTheSizeWritten();
    // The wrapper over a fake updater
    void withoutUpdaterNothingHappens();
    void probeEndsInNoticeOrDialog_data();
    void probeEndsInNoticeOrDialog();
    void checkWhileBusyOpensDialogWithoutProbe();
    void otherCyclesShowNoNotice_data();
    void otherCyclesShowNoNotice();
    void dialogWaitsForTheSessionAtMostFiftyTimes();
    void emptyVersionKeepsBothBlanks();
    void noticesCloseOneAtATime();
    void noticesHaveTheWindowsLook_data();
    void noticesHaveTheWindowsLook();
    // The updater against a loopback feed
    void loopbackFeedUpToDateAndNewer();
    void installSwitchesLinkOnlyAfterVerification_data();
    void installSwitchesLinkOnlyAfterVerification();
    void otherInstallsGetTheDownloadPage();
    void downloadHoldsLittleAndStopsAtItsSize_data();
    void downloadHoldsLittleAndStopsAtItsSize();
    void backgroundCheckDownloadsBeforeItOffers();
    void checkWhileBackgroundRunsShowsProgressAndResult();
    void requestsEndAndFreeTheUpdater_data();
    void requestsEndAndFreeTheUpdater();
    void usersCheckShowsItRunsAndLogsWhyItFailed_data();
    void usersCheckShowsItRunsAndLogsWhyItFailed();
    void quittingWhileRequestsRunShowsNothing_data();
    void quittingWhileRequestsRunShowsNothing();
    void failedInstallSaysWhyInTheBody();
    void failedBackgroundDownloadOffersNothing_data();
    void failedBackgroundDownloadOffersNothing();
    void unusableEntriesAreNoUpToDate_data();
    void unusableEntriesAreNoUpToDate();
    void installPressedDuringBackgroundDownloadFollowsIt();
    void returnPressesTheFocusedOfferButton_data();
    void returnPressesTheFocusedOfferButton();
    void reasonsInTheUsersLanguage_data();
    void reasonsInTheUsersLanguage();
    void cancelEndsTheDownloadAndRemovesIt_data();
    void cancelEndsTheDownloadAndRemovesIt();
    void updatesKeepCurrentAndPrevious();
    void killedWhileUnpackingLeavesNothingAfterTheNextStart();
    void startClearsOnlyWhatUpdatesLeft();
    void moveNamesTheFolderAsUpdatesDo();
    void checkUpdatesWithoutFeedSaysSoAndEnds();

private:
    // The folder that holds the versions and the "current" link, and the release folder inside it
    // that the updater is told it runs from. A failed update has to leave the link on the second.
    struct Install
    {
        QString opt;
        QString running;
    };
    Install makeInstall(const QString &name);
    // `padding` bytes of noise, `zeros` bytes of zeros beside the program.
    QByteArray makeArchive(const QString &version, const QString &markerVersion = {}, qint64 padding = 0,
                           qint64 zeros = 0);
    // An updater of version 1.2 that reads `feed` and trusts the suite's key.
    ReleaseUpdater::Config configFor(const QUrl &feed, QNetworkAccessManager &network);
    // Adds what installing needs to the plain configuration: the running release, the program's
    // path within a release, and a relauncher that neither starts nor ends anything.
    ReleaseUpdater::Config configFor(const Install &install, const QUrl &feed, QNetworkAccessManager &network);

    // Shared by all tests and removed with the test object. Folders made in it stay until then, so
    // a test with several rows has to build the row into the folder's name.
    QTemporaryDir m_dir;
    // One pair for the whole run. configFor() hands out the public half, so archives signed with
    // it verify in the updaters the tests build.
    Keys m_keys;
};

void TestUpdates::initTestCase()
{
    // Fixes the texts to English; otherwise the expected strings would depend on the language of
    // the machine the suite runs on.
    L::overrideForTesting(false);
    QVERIFY(m_dir.isValid());
}

void TestUpdates::cleanup()
{
    // Runs even after a row that failed halfway. A box left open there would otherwise be counted
    // by the next test, and a Czech row would hand its language on.
    closeAllNotices();
    L::overrideForTesting(false);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Covers boxes that are not notices, such as the updater's offers and failures and its
        // progress boxes. They are deleted later through the event loop, not in the middle of this
        // walk.
        if (qobject_cast<QMessageBox *>(window) || qobject_cast<QProgressDialog *>(window))
            window->deleteLater();
    }
}

void TestUpdates::parse_data()
{
    // "releases" counts the usable entries and "error" tells whether the feed as a whole was
    // refused. The two are separate: a bad entry drops out alone and leaves no error, while a
    // wrong outer shape gives an error and no releases.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("releases");
    QTest::addColumn<bool>("error");
    // 64 bytes is the length of an Ed25519 signature. Parsing looks at the length alone, so a run
    // of x passes here and the row with 63 of them does not; whether a signature fits is found out
    // at the download.
    const QByteArray sig(64, 'x');
    const QUrl https(QStringLiteral("https://velbo.app/velbo-1.3.tar.gz"));
    QTest::newRow("one release") << feed({entry(QStringLiteral("1.3.0"), https, 10, sig)}) << 1 << false;
    // Plain HTTP is accepted for the loopback address only. The rest of the suite depends on this
    // exception, since its own server speaks plain HTTP.
    QTest::newRow("loopback http archive")
        << feed({entry(QStringLiteral("1.3"), QUrl(QStringLiteral("http://127.0.0.1:8/a")), 10, sig)}) << 1 << false;
    QTest::newRow("plain http elsewhere")
        << feed({entry(QStringLiteral("1.3"), QUrl(QStringLiteral("http://velbo.app/a")), 10, sig)}) << 0 << false;
    QTest::newRow("short signature") << feed({entry(QStringLiteral("1.3"), https, 10, QByteArray(63, 'x'))}) << 0
                                     << false;
    QTest::newRow("version not numeric") << feed({entry(QStringLiteral("1.3-beta"), https, 10, sig)}) << 0 << false;
    // A pattern that ends in $ also matches just before a final newline, so a check written that
    // way would let this version through.
    QTest::newRow("version with a trailing newline")
        << feed({entry(QStringLiteral("1.3\n"), https, 10, sig)}) << 0 << false;
    // The version becomes part of a folder name, as in "velbo-1.3". With slashes and dots in it
    // the path could lead out of the install folder.
    QTest::newRow("version with a path") << feed({entry(QStringLiteral("1.3/../x"), https, 10, sig)}) << 0 << false;
    // The cap itself is still allowed: 268435456 bytes pass, and one more is refused, as
    // oversizedEntriesSayTheSizeWritten() shows.
    QTest::newRow("size at the cap") << feed({entry(QStringLiteral("1.3"), https, UpdateFeed::maxArchiveBytes, sig)})
                                     << 1 << false;
    QTest::newRow("size above the cap") << feed({entry(QStringLiteral("1.3"), https, 600'000'000, sig)}) << 0 << false;
    QTest::newRow("size zero") << feed({entry(QStringLiteral("1.3"), https, 0, sig)}) << 0 << false;
    QTest::newRow("bad entry beside good")
        << feed({entry(QStringLiteral("x"), https, 10, sig), entry(QStringLiteral("2.0"), https, 10, sig)}) << 1
        << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << 0 << true;
    // The key is "version", not "versions", so the text is valid JSON and an object but has no
    // list of releases. That counts as a broken feed, unlike an empty list.
    QTest::newRow("no versions") << QByteArray("{\"version\": []}") << 0 << true;
    QTest::newRow("array at the top") << QByteArray("[]") << 0 << true;
}

void TestUpdates::parse()
{
    QFETCH(QByteArray, json);
    const UpdateFeed::Parsed parsed = UpdateFeed::parse(json);
    // QTEST compares with the named column of the current row. The error is reduced to present or
    // absent, so its wording may change without touching these rows.
    QTEST(int(parsed.releases.size()), "releases");
    QTEST(!parsed.error.isEmpty(), "error");
}

void TestUpdates::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // A missing part counts as zero, so a release written with a trailing ".0" is not offered as
    // newer than the same version without it.
    QTest::newRow("equal") << QStringLiteral("1.2.0") << QStringLiteral("1.2") << 0;
    // As text "1.10" sorts before "1.9", because '1' comes before '9'. Compared part by part as
    // numbers, 10 is above 9.
    QTest::newRow("numeric, not text") << QStringLiteral("1.10") << QStringLiteral("1.9") << 1;
    QTest::newRow("older") << QStringLiteral("0.9.9") << QStringLiteral("1.0") << -1;
    QTest::newRow("patch") << QStringLiteral("1.2.1") << QStringLiteral("1.2") << 1;
}

void TestUpdates::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(UpdateFeed::compareVersions(a, b), "sign");
    // Swapping the two versions has to flip the sign, so each row checks both directions; for
    // equal versions 0 and -0 are the same.
    QCOMPARE(UpdateFeed::compareVersions(b, a), -UpdateFeed::compareVersions(a, b));
}

void TestUpdates::newestIsStrictlyNewer()
{
    // The newest version stands in the middle of the list, so taking the first or the last entry
    // would give a wrong answer.
    UpdateFeed::Release a, b, c;
    a.version = QStringLiteral("1.2");
    b.version = QStringLiteral("1.4");
    c.version = QStringLiteral("1.3");
    QCOMPARE(UpdateFeed::newest({a, b, c}, QStringLiteral("1.2"))->version, QStringLiteral("1.4"));
    // The version that is already running is no update. The result is then empty and must be
    // tested before it is dereferenced; an empty list ends the same way.
    QVERIFY(!UpdateFeed::newest({a}, QStringLiteral("1.2")));
    QVERIFY(!UpdateFeed::newest({}, QStringLiteral("1.2")));
}

void TestUpdates::oversizedEntriesSayTheSizeWritten_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QString>("said");
    // The cap is 256 MiB, 256 x 1048576 = 268435456, so this is the smallest size that is refused.
    QTest::newRow("one above the cap") << QByteArray("268435457") << QStringLiteral("268435457");
    QTest::newRow("600 MB") << QByteArray("600000000") << QStringLiteral("600000000");
    // The largest signed 64-bit integer is about 9.22e18, so this number and the next have no
    // qint64 to be converted to. The message has to be made from the number as JSON holds it,
    // which is why the expected text has an exponent.
    QTest::newRow("beyond any 64-bit integer") << QByteArray("9.3e18") << QStringLiteral("9.3e+18");
    QTest::newRow("1e300") << QByteArray("1e300") << QStringLiteral("1e+300");
}

void TestUpdates::oversizedEntriesSayTheSizeWritten()
{
    QFETCH(QByteArray, size);
    QFETCH(QString, said);
    // The feed is put together as text because entry() takes a qint64 and could not carry 9.3e18
    // or 1e300. Everything apart from the size is valid, so the size is the only ground for
    // refusal.
    const QByteArray json = R"({"versions": [{"version": "1.3", "archive": "https://velbo.app/a.tar.gz", "size": )"
        + size + R"(, "signature": ")" + QByteArray(64, 'x').toBase64() + R"("}]})";
    const UpdateFeed::Parsed parsed = UpdateFeed::parse(json);
    // An oversized entry is not lost without a trace: it moves from the releases to the rejected
    // ones together with a reason, which is what the updater can log and tell.
    QVERIFY(parsed.releases.isEmpty());
    QCOMPARE(parsed.rejected.size(), 1);
    QCOMPARE(parsed.rejected.first().why,
             QStringLiteral("the archive would have %1 bytes, more than a release ever has").arg(said));
}

void TestUpdates::withoutUpdaterNothingHappens()
{
    Updates updates(nullptr, QStringLiteral("1.2"));
    int activations = 0;
    // activate is counted because a check that leads nowhere must not bring the application to the
    // front either; check() has to give up before that.
    updates.activate = [&activations] { ++activations; };
    updates.check();
    QVERIFY(!updates.hasController());
    QCOMPARE(activations, 0);
    QVERIFY(Notice::open().isEmpty());
}

void TestUpdates::probeEndsInNoticeOrDialog_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("errorCode");       // 0: none
    QTest::addColumn<QString>("noticeTitle"); // empty: the dialog
    QTest::addColumn<QString>("noticeText");
    // "Nothing found" can arrive in two ways, as an error with its own code or as no error at all.
    // Both mean up to date and must not read like a failure.
    QTest::newRow("no update answer") << false << UpdateFramework::noUpdateFound << QStringLiteral("You're up to date")
                                      << QStringLiteral("Velbo 1.2 is the newest version.");
    QTest::newRow("no error, nothing found")
        << false << 0 << QStringLiteral("You're up to date") << QStringLiteral("Velbo 1.2 is the newest version.");
    QTest::newRow("network failure") << false << 1 << QStringLiteral("Couldn't check for updates")
                                     << QStringLiteral("Check your connection and try again.");
    QTest::newRow("found") << true << 0 << QString() << QString();
    // An update that was found outweighs an error at the end of the same probe: the dialog opens,
    // and no failure notice is shown.
    QTest::newRow("found, then an error") << true << 1 << QString() << QString();
}

void TestUpdates::probeEndsInNoticeOrDialog()
{
    QFETCH(bool, found);
    QFETCH(int, errorCode);
    QFETCH(QString, noticeTitle);
    // Ownership goes to the Updates object, but the framework stays at the same address, so the
    // reference taken before the move holds for as long as `updates` lives. The other wrapper
    // tests use the same pattern.
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    updates.check();
    QCOMPARE(fw.probes, 1);
    // `asked` marks that the user waits for this probe. It is set by check() and cleared when the
    // cycle ends, so a later cycle that nobody asked for stays quiet.
    QVERIFY(updates.watcher().asked);
    // The finding is reported before the cycle's end, because the wrapper decides between notice
    // and dialog in onCycleFinished() from what it has noted until then.
    if (found)
        fw.onValidUpdateFound();
    std::optional<UpdateFramework::Error> error;
    if (errorCode)
        error = UpdateFramework::Error{UpdateFramework::errorDomain, errorCode, {}};
    fw.onCycleFinished(UpdateFramework::Cycle::probe, error);
    QVERIFY(!updates.watcher().asked);
    // After a finding the wrapper asks the framework for its own dialog, which counts one in
    // `dialogs`. Otherwise it shows exactly one notice and leaves the framework alone.
    if (noticeTitle.isEmpty()) {
        QCOMPARE(fw.dialogs, 1);
        QVERIFY(Notice::open().isEmpty());
    } else {
        QCOMPARE(fw.dialogs, 0);
        QCOMPARE(Notice::open().size(), 1);
        QCOMPARE(Notice::open().first()->text(), noticeTitle);
        QTEST(Notice::open().first()->informativeText(), "noticeText");
    }
}

void TestUpdates::checkWhileBusyOpensDialogWithoutProbe()
{
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    // Each condition is tried by itself: first a running session while checks are allowed, then no
    // session while they are not. Either is enough to skip the probe.
    fw.session = true;
    updates.check();
    fw.session = false;
    fw.canCheck = false;
    updates.check();
    QCOMPARE(fw.probes, 0);
    QCOMPARE(fw.dialogs, 2);
    // No probe was started, so nothing may be marked as asked; otherwise the end of the session
    // already running would be taken for the user's answer.
    QVERIFY(!updates.watcher().asked);
}

void TestUpdates::otherCyclesShowNoNotice_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<UpdateFramework::Cycle>("cycle");
    // A notice needs both halves, a probe and a user who asked. The first two rows lack the
    // asking, the third has it but ends a different kind of cycle.
    QTest::newRow("background, not asked") << false << UpdateFramework::Cycle::background;
    QTest::newRow("probe, not asked") << false << UpdateFramework::Cycle::probe;
    QTest::newRow("user check while asked") << true << UpdateFramework::Cycle::userCheck;
}

void TestUpdates::otherCyclesShowNoNotice()
{
    QFETCH(bool, asked);
    QFETCH(UpdateFramework::Cycle, cycle);
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    if (asked)
        updates.check();
    fw.onValidUpdateFound();
    // Error code 1 would bring up the failure notice if this were the end of a probe the user
    // asked for, so silence here is a decision and not a lack of cause.
    fw.onCycleFinished(cycle, UpdateFramework::Error{UpdateFramework::errorDomain, 1, {}});
    QVERIFY(Notice::open().isEmpty());
    QCOMPARE(fw.dialogs, 0);
    // A finding is remembered only while the user waits. Kept from a background cycle, it would
    // make the next user's check open the dialog without an update behind it.
    QCOMPARE(updates.watcher().found, asked);
}

void TestUpdates::dialogWaitsForTheSessionAtMostFiftyTimes()
{
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    QList<std::function<void()>> pending;
    QList<std::chrono::milliseconds> delays;
    // Replaces the timer with a list that the test empties by hand, so the full wait of 50 x 100
    // ms = 5 s passes in no time. The context object is ignored, as `updates` outlives the loop.
    updates.schedule = [&](std::chrono::milliseconds delay, QObject *, std::function<void()> job) {
        delays << delay;
        pending << std::move(job);
    };
    updates.check();
    fw.onValidUpdateFound();
    fw.session = true; // the probe's session lingers
    fw.onCycleFinished(UpdateFramework::Cycle::probe, std::nullopt);
    int retries = 0;
    // A job adds the next one to this same list while the session goes on, so it is taken out
    // before it is called. The dialog must still be closed at the start of each turn.
    while (!pending.isEmpty()) {
        QCOMPARE(fw.dialogs, 0);
        pending.takeFirst()();
        ++retries;
    }
    // The session never ends in this half. After the fiftieth try the dialog opens all the same,
    // so a session that hangs cannot hold back the answer for good.
    QCOMPARE(retries, 50);
    QCOMPARE(fw.dialogs, 1);
    QVERIFY(std::all_of(delays.begin(), delays.end(), [](auto d) { return d == std::chrono::milliseconds(100); }));

    // A session that ends early shows the dialog on the next try.
    fw.dialogs = 0;
    // The session must be over before check() is called, or the wrapper would take the busy path
    // and open the dialog without a probe. It is switched on again below, so that only the end of
    // the cycle meets it.
    fw.session = false;
    updates.check();
    fw.session = true;
    fw.onValidUpdateFound();
    fw.onCycleFinished(UpdateFramework::Cycle::probe, std::nullopt);
    // One try is waiting. Once the session has ended, that try opens the dialog and schedules no
    // other.
    QCOMPARE(pending.size(), 1);
    fw.session = false;
    pending.takeFirst()();
    QVERIFY(pending.isEmpty());
    QCOMPARE(fw.dialogs, 1);
}

void TestUpdates::emptyVersionKeepsBothBlanks()
{
    // The version is set between two fixed blanks, and nothing closes the gap when it is empty.
    // The expected text therefore has two blanks in a row.
    QCOMPARE(Updates::upToDateText(QString()), QStringLiteral("Velbo  is the newest version."));
}

void TestUpdates::noticesCloseOneAtATime()
{
    // A second notice does not replace the first. Both stay open in the order they were shown,
    // with first() the oldest.
    Notice::show(QStringLiteral("one"), QStringLiteral("a"));
    Notice::show(QStringLiteral("two"), QStringLiteral("b"));
    QCOMPARE(Notice::open().size(), 2);
    QMessageBox *first = Notice::open().first();
    QVERIFY(first->isVisible());
    QCOMPARE(first->buttons().size(), 1);
    QCOMPARE(first->buttons().first()->text(), QStringLiteral("OK"));
    first->buttons().first()->click();
    QCOMPARE(Notice::open().size(), 1);
    QCOMPARE(Notice::open().first()->text(), QStringLiteral("two"));
    QVERIFY(Notice::open().first()->isVisible());

    // Closed through the window manager: released like OK.
    const QPointer<QMessageBox> second = Notice::open().first();
    QVERIFY(second->close());
    QVERIFY(Notice::open().isEmpty());
    QTRY_VERIFY(!second);
}

void TestUpdates::noticesHaveTheWindowsLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("errorCode"); // 0: none
    QTest::addColumn<bool>("sign");
    // Both schemes are crossed with the three ways a user's check can end without an update. Only
    // the two that went wrong carry the warning sign.
    for (const bool dark : {false, true}) {
        const QByteArray scheme = dark ? "dark" : "light";
        QTest::newRow(scheme + ", up to date") << dark << 0 << false;
        QTest::newRow(scheme + ", check failed") << dark << 1 << true;
        QTest::newRow(scheme + ", unusable information") << dark << int(UpdateFramework::unusableInformation) << true;
    }
}

void TestUpdates::noticesHaveTheWindowsLook()
{
    // The notice the user's check ends in: on the windows' ground in the
    // desktop's light or dark, in their type, with their capsule button, and
    // the warning sign when the check went wrong.
    QFETCH(bool, dark);
    QFETCH(int, errorCode);
    QFETCH(bool, sign);
    // A named object, so that it lasts to the end of the test; a temporary would be gone before
    // the notice opens.
    const DesktopScheme desktop(dark);
    const WindowPalette palette = DesktopScheme::palette(dark);
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    updates.check();
    std::optional<UpdateFramework::Error> error;
    if (errorCode)
        error = UpdateFramework::Error{UpdateFramework::errorDomain, errorCode, {}};
    fw.onCycleFinished(UpdateFramework::Cycle::probe, error);
    QCOMPARE(Notice::open().size(), 1);
    QMessageBox *box = Notice::open().first();
    // The palette and the pixels are only read once the window is on the screen, and the palette
    // is waited for, as it may follow a moment later.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QTRY_COMPARE(box->palette().color(QPalette::Window), palette.window);

    constexpr int scale = 2; // stems of small text reach their full colour
    // The image gets twice the pixels and a device pixel ratio of 2, so the layout stays the same
    // and only the resolution grows. A new QImage holds arbitrary bytes, hence the fill before
    // rendering.
    QImage image(box->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    box->render(&image);
    PixelProbe::keep(image, QStringLiteral("notice-%1-%2").arg(dark ? "dark" : "light").arg(errorCode));
    const auto textIn = [&](const QWidget &widget) {
        // Widgets are measured in logical pixels and the image in physical ones. A label at (10,
        // 20) of 80 x 30 is looked up at (20, 40) with 160 x 60.
        const QRect box(widget.mapTo(widget.window(), QPoint()) * scale, widget.size() * scale);
        return PixelProbe::textIn(image, box);
    };
    const QString family = QFontInfo(Canvas::Fonts::font(Canvas::FontWeight::Regular)).family();
    // These are the object names Qt gives the labels inside its own message box. If one is
    // missing, the failure message names it.
    for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto *label = box->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label && label->isVisible(), name);
        QCOMPARE(QFontInfo(label->font()).family(), family);
        const PixelProbe::Text text = textIn(*label);
        VELBO_COMPARE_COLOR(text.ground, palette.window, 2);
        // 4.5 to 1 is the least contrast the WCAG AA level asks for in text of normal size. The
        // measured ratio is printed when it falls short.
        QVERIFY2(text.contrast() >= 4.5, qPrintable(label->text() + QStringLiteral(": %1:1").arg(text.contrast())));
    }

    // The sign, in the text's colour.
    QCOMPARE(!box->iconPixmap().isNull(), sign);
    if (sign) {
        const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
        QVERIFY(icon && icon->isVisible());
        const PixelProbe::Text mark = textIn(*icon);
        VELBO_COMPARE_COLOR(mark.ink, palette.primary, 2);
        QVERIFY2(mark.contrast() >= 4.5, qPrintable(QStringLiteral("%1:1").arg(mark.contrast())));
    }

    // One "OK", the windows' prominent capsule: its label on the accent.
    QCOMPARE(box->buttons().size(), 1);
    QAbstractButton *ok = box->buttons().first();
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // Style and font are checked on the button itself, since a plain push button could have the
    // right label and still not look like the rest of the windows.
    QVERIFY(qobject_cast<VelboButtonStyle *>(ok));
    QCOMPARE(QFontInfo(ok->font()).family(), family);
    const PixelProbe::Text label = textIn(*ok);
    VELBO_COMPARE_COLOR(label.ground, palette.accent, 2);
    QVERIFY2(label.contrast() >= 4.5, qPrintable(QStringLiteral("%1:1").arg(label.contrast())));
}

// Lays out the smallest per-user install: opt/velbo-1.2 with its marker and program, and
// opt/current pointing to it. The link is what makes it one, as otherInstallsGetTheDownloadPage()
// shows. `name` has to be new for each use, or a test would find what another left.
TestUpdates::Install TestUpdates::makeInstall(const QString &name)
{
    Install install;
    install.opt = m_dir.filePath(name + QStringLiteral("/opt"));
    install.running = install.opt + QStringLiteral("/velbo-1.2");
    makeRelease(install.running, QStringLiteral("1.2"));
    ReleaseFolder::switchCurrent(install.opt, QStringLiteral("velbo-1.2"));
    return install;
}

QByteArray TestUpdates::makeArchive(const QString &version, const QString &markerVersion, qint64 padding, qint64 zeros)
{
    // All four arguments are part of the name, so archives with different contents do not mix
    // their files in one folder. Version 1.3 with nothing else gives "stage-1.3--0-0".
    const QString stage =
        m_dir.filePath(QStringLiteral("stage-%1-%2-%3-%4").arg(version, markerVersion).arg(padding).arg(zeros));
    // The archive holds a single top folder named after the version, the same name the release has
    // once it is installed.
    const QString folder = stage + QStringLiteral("/velbo-") + version;
    // The marker as the packaging writes it.
    TestFiles::write(folder + QStringLiteral("/VELBO-RELEASE"),
                     "Velbo release " + (markerVersion.isEmpty() ? version : markerVersion).toUtf8() + "+7\n");
    TestFiles::write(folder + QStringLiteral("/bin/velbo"), "program " + version.toUtf8());
    if (padding > 0) {
        // Incompressible, so the archive is about as large.
        QByteArray noise(padding, Qt::Uninitialized);
        // Random bytes do not compress, so the archive's size can be set through `padding`. The
        // buffer starts uninitialised because it is overwritten here in full.
        randombytes_buf(noise.data(), size_t(noise.size()));
        TestFiles::write(folder + QStringLiteral("/share/noise"), noise);
    }
    if (zeros > 0)
        TestFiles::write(folder + QStringLiteral("/share/zeros"), QByteArray(zeros, '\0'));
    const QString archive = stage + QStringLiteral(".tar.gz");
    QProcess tar;
    // -C makes tar change to the stage folder first, so the paths in the archive begin with
    // "velbo-" and not with the temporary directory.
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-czf"), archive, QStringLiteral("-C"), stage, QStringLiteral("velbo-") + version});
    // A tar that did not start, ran too long or ended with an error gives an empty array, which
    // callers can tell from any real archive.
    if (!tar.waitForFinished(WorkProgress::hungMs) || tar.exitCode() != 0)
        return {};
    return TestFiles::read(archive);
}

void TestUpdates::loopbackFeedUpToDateAndNewer()
{
    HttpResponder http;
    QVERIFY(http.listen());
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(http.url(QStringLiteral("/feed.json")), network);
    // The callbacks are set through a reference taken before the updater moves into Updates. The
    // configuration names no running release, so this test is about checking only and nothing can
    // be installed.
    auto owned = std::make_unique<ReleaseUpdater>(config);
    ReleaseUpdater &updater = *owned;
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    Updates updates(std::move(owned), QStringLiteral("1.2"));

    // Up to date: the same version only.
    const QByteArray archive = "not really an archive";
    // The archive's address is never served. A check reads the feed alone, so a few bytes of text
    // are enough to sign and announce.
    http.answers["/feed.json"] = {
        200,
        feed({entry(QStringLiteral("1.2"), http.url(QStringLiteral("/a")), archive.size(), m_keys.sign(archive))})};
    updates.check();
    // The session starts within check() itself, before the event loop runs, so a second check made
    // right away would already find the updater busy.
    QVERIFY(updater.sessionInProgress());
    QTRY_COMPARE(Notice::open().size(), 1);
    QCOMPARE(Notice::open().first()->informativeText(), QStringLiteral("Velbo 1.2 is the newest version."));
    QVERIFY(offers.isEmpty());

    // A server error is a failed check.
    http.answers["/feed.json"] = {500, "oops"};
    updates.check();
    // The first notice was not closed, so the new one is the second and stands last.
    QTRY_COMPARE(Notice::open().size(), 2);
    QCOMPARE(Notice::open().last()->text(), QStringLiteral("Couldn't check for updates"));

    // Newer: the updater's dialog with the release, no notice.
    http.answers["/feed.json"] = {
        200,
        feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/a")), archive.size(), m_keys.sign(archive))})};
    updates.check();
    QTRY_COMPARE(offers.size(), 1);
    QCOMPARE(offers.first().release->version, QStringLiteral("1.3"));
    QVERIFY(!offers.first().error);
    // Still the two notices from before: a finding is shown by the updater's dialog and not by a
    // notice as well.
    QCOMPARE(Notice::open().size(), 2);
}

void TestUpdates::installSwitchesLinkOnlyAfterVerification_data()
{
    QTest::addColumn<QString>("fault");
    // An empty fault marks the sound archive, which proves the set-up works. Each other row breaks
    // one thing and leaves the rest right, so a refusal can be put down to that one check.
    QTest::newRow("sound") << QString();
    QTest::newRow("bad signature") << QStringLiteral("signature");
    QTest::newRow("signed by another key") << QStringLiteral("key");
    QTest::newRow("truncated") << QStringLiteral("truncated");
    QTest::newRow("longer than announced") << QStringLiteral("longer");
    QTest::newRow("signed, but no release inside") << QStringLiteral("empty");
    QTest::newRow("an older signed release under the new version") << QStringLiteral("marker");
}

void TestUpdates::installSwitchesLinkOnlyAfterVerification()
{
    QFETCH(QString, fault);
    // All rows share one temporary folder, so the row's name goes into the install's: "bad
    // signature" becomes "install-bad-signature".
    const Install install =
        makeInstall(QStringLiteral("install-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    // The last two special archives are signed correctly and get past the signature check. One is
    // no tar at all; the other is a real release whose marker says 1.1 while it is announced as
    // 1.3. The signature alone would let that older release in under the newer number.
    QByteArray archive = fault == QLatin1String("empty") ? QByteArray("plain bytes")
        : fault == QLatin1String("marker")               ? makeArchive(QStringLiteral("1.3"), QStringLiteral("1.1"))
                                                         : makeArchive(QStringLiteral("1.3"));
    QVERIFY(!archive.isEmpty());
    QByteArray signature = m_keys.sign(archive);
    // Flips a single bit. The length stays 64, so the signature has to fail in verification and
    // not in a check of its form.
    if (fault == QLatin1String("signature"))
        signature[5] = char(signature[5] ^ 1);
    if (fault == QLatin1String("key"))
        signature = Keys().sign(archive);

    HttpResponder http;
    QVERIFY(http.listen());
    HttpResponder::Answer answer{200, archive};
    // Half the archive is sent while the answer still declares the full length, so the download
    // ends early as on a broken connection.
    if (fault == QLatin1String("truncated")) {
        answer = {200, archive.left(archive.size() / 2)};
        answer.declaredLength = archive.size();
    }
    // The announced size below remains that of the archive alone. The first bytes are right, so
    // only the 4096 extra ones give this answer away.
    if (fault == QLatin1String("longer"))
        answer = {200, archive + QByteArray(4096, 'x')};
    http.answers["/velbo-1.3.tar.gz"] = answer;

    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(http.url(QStringLiteral("/feed.json")), network);
    config.runningRelease = install.running;
    config.programInRelease = QStringLiteral("bin/velbo");
    QStringList launched;
    int quits = 0;
    // Launching and quitting are recorded instead of done. Without that, a successful row would
    // start a program and end the test process.
    config.relauncher.launch = [&launched](const QString &program, const QStringList &) {
        launched << program;
        return true;
    };
    config.relauncher.quit = [&quits] { ++quits; };
    ReleaseUpdater updater(config);
    QStringList failures;
    updater.showFailure = [&failures](const QString &why) { failures << why; };

    UpdateFeed::Release release;
    release.version = QStringLiteral("1.3");
    release.archive = http.url(QStringLiteral("/velbo-1.3.tar.gz"));
    release.size = archive.size();
    release.signature = signature;
    // The release is handed over directly, without a check before it, so the feed's address is
    // never asked. The session ends after success and failure alike, which makes it the thing to
    // wait for.
    updater.install(release);
    QTRY_VERIFY(!updater.sessionInProgress());

    const QString current = install.opt + QStringLiteral("/current");
    if (fault.isEmpty()) {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        // Success shows in four places: the link, the program behind it, the launch and the quit.
        // The program is started through "current", not through the version's own folder.
        QCOMPARE(QFileInfo(current).symLinkTarget(), install.opt + QStringLiteral("/velbo-1.3"));
        QCOMPARE(TestFiles::read(current + QStringLiteral("/bin/velbo")), QByteArray("program 1.3"));
        QCOMPARE(launched, QStringList{current + QStringLiteral("/bin/velbo")});
        QCOMPARE(quits, 1);
    } else {
        QCOMPARE(failures.size(), 1);
        // After a failure the link still names the old release and no folder for the new one
        // exists, so the next start runs what ran before.
        QCOMPARE(QFileInfo(current).symLinkTarget(), install.running);
        QVERIFY(!QFileInfo::exists(install.opt + QStringLiteral("/velbo-1.3")));
        QVERIFY(launched.isEmpty());
        QCOMPARE(quits, 0);
    }
    // Nothing temporary is left beside the versions.
    const QStringList entries = QDir(install.opt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The updater's working files have names that begin with a dot. None may stay behind,
    // whichever way the row ended.
    QVERIFY2(std::none_of(entries.begin(), entries.end(), [](const QString &e) { return e.startsWith(u'.'); }),
             qPrintable(entries.join(u' ')));
}

void TestUpdates::otherInstallsGetTheDownloadPage()
{
    // A release folder without the "current" link beside it is no per-user install.
    const QString loose = m_dir.filePath(QStringLiteral("loose/velbo-1.2"));
    TestFiles::write(loose + QStringLiteral("/VELBO-RELEASE"), "1.2");
    QVERIFY(!ReleaseUpdater::perUserInstall(loose));
    // The counterpart with the link in place, which shows that the refusal above is due to the
    // missing link and not to the path.
    const Install install = makeInstall(QStringLiteral("peruser"));
    QCOMPARE(ReleaseUpdater::perUserInstall(install.running), std::optional(install.opt));

    HttpResponder http;
    QVERIFY(http.listen());
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(http.url(QStringLiteral("/feed.json")), network);
    config.runningRelease = loose;
    ReleaseUpdater updater(config);
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    http.answers["/feed.json"] = {
        200, feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/a")), 10, QByteArray(64, 'x'))})};
    updater.checkForUpdates();
    QTRY_COMPARE(offers.size(), 1);
    // The update is still offered, only not for installing in place, and the page from the feed
    // comes with it so that the user can fetch it by hand.
    QVERIFY(!offers.first().installable);
    QCOMPARE(offers.first().release->page, QUrl(QStringLiteral("https://velbo.app/download")));
}

ReleaseUpdater::Config TestUpdates::configFor(const QUrl &feed, QNetworkAccessManager &network)
{
    ReleaseUpdater::Config config;
    config.feed = feed;
    config.publicKey = m_keys.publicKey;
    config.currentVersion = QStringLiteral("1.2");
    // Only the address is stored, so the network manager has to outlive the updater. The tests
    // declare it first, and it is therefore destroyed last.
    config.network = &network;
    return config;
}

ReleaseUpdater::Config TestUpdates::configFor(const Install &install, const QUrl &feed, QNetworkAccessManager &network)
{
    ReleaseUpdater::Config config = configFor(feed, network);
    config.runningRelease = install.running;
    config.programInRelease = QStringLiteral("bin/velbo");
    // Reports success without starting anything, so an install runs to its end inside the test
    // process. Tests that care about the launch put their own function here before building the
    // updater.
    config.relauncher.launch = [](const QString &, const QStringList &) { return true; };
    config.relauncher.quit = [] {};
    return config;
}

void TestUpdates::downloadHoldsLittleAndStopsAtItsSize_data()
{
    QTest::addColumn<qint64>("announced"); // 0: the archive's own size
    QTest::addColumn<qint64>("sent");      // 0: the archive
    QTest::addColumn<bool>("installs");
    QTest::addColumn<bool>("requested");
    QTest::newRow("a large sound archive") << qint64(0) << qint64(0) << true << true;
    // Announced sizes above the cap are refused before any request goes out, which the last column
    // checks.
    QTest::newRow("announced above the cap") << UpdateFeed::maxArchiveBytes + 1 << qint64(0) << false << false;
    QTest::newRow("600 MB announced") << qint64(600'000'000) << qint64(0) << false << false;
    // 1 MiB is announced and 96 MiB are sent. The request has to be made, as nothing is wrong with
    // the announcement, and must then be broken off.
    QTest::newRow("far more sent than announced") << qint64(1 << 20) << qint64(96 << 20) << false << true;
}

void TestUpdates::downloadHoldsLittleAndStopsAtItsSize()
{
    QFETCH(qint64, announced);
    QFETCH(qint64, sent);
    QFETCH(bool, installs);
    QFETCH(bool, requested);
    const Install install =
        makeInstall(QStringLiteral("held-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    const QByteArray archive = makeArchive(QStringLiteral("1.3"), {}, 24 << 20);
    // 24 MiB of noise gives an archive at least that large. It has to dwarf the 1 MiB allowed in
    // memory below, or holding the whole archive would go unnoticed.
    QVERIFY(archive.size() > (24 << 20));

    HttpResponder http;
    QVERIFY(http.listen());
    // Streamed in pieces: the server holds no more than a piece either.
    static constexpr qint64 piece = 64 << 10;
    const qint64 total = sent ? sent : archive.size();
    // The stream function is called again and again after the handler has returned, so its
    // position lives in shared storage and not on the handler's stack.
    auto offset = std::make_shared<qint64>(0);
    http.handler = [&](const HttpResponder::Received &) {
        HttpResponder::Answer answer;
        answer.stream = [&archive, offset, total]() -> QByteArray {
            // An empty piece ends the stream.
            if (*offset >= total)
                return {};
            const qint64 n = std::min(piece, total - *offset);
            // The archive's bytes come first and x after its end. When it runs out within a piece,
            // mid() returns less and the append fills up: with 10 bytes left in a piece of 65536,
            // another 65526 are added.
            QByteArray out = *offset < archive.size() ? archive.mid(*offset, n) : QByteArray(n, 'x');
            out.append(QByteArray(n - out.size(), 'x'));
            *offset += n;
            return out;
        };
        return answer;
    };

    QNetworkAccessManager network;
    // The handler answers any path alike, so this one address can serve as the feed in the
    // configuration and as the archive.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/velbo-1.3.tar.gz").arg(http.port()));
    ReleaseUpdater updater(configFor(install, url, network));
    QStringList failures;
    updater.showFailure = [&failures](const QString &why) { failures << why; };
    updater.showProgress = [](const ReleaseUpdater::Progress &) {};

    UpdateFeed::Release release;
    release.version = QStringLiteral("1.3");
    release.archive = url;
    release.size = announced ? announced : archive.size();
    release.signature = m_keys.sign(archive);
    updater.install(release);
    QTRY_VERIFY_WITH_TIMEOUT(!updater.sessionInProgress(), WorkProgress::hungMs);

    // An empty request list proves that the size was judged before the network was used.
    QCOMPARE(!http.received.isEmpty(), requested);
    QCOMPARE(failures.isEmpty(), installs);
    const QString current = install.opt + QStringLiteral("/current");
    QCOMPARE(QFileInfo(current).symLinkTarget(),
             installs ? install.opt + QStringLiteral("/velbo-1.3") : install.running);
    // What the download held in memory at once: a few read buffers, never
    // the archive, whatever was announced or sent.
    QVERIFY2(updater.peakBytesHeld() <= qint64(1 << 20), qPrintable(QString::number(updater.peakBytesHeld())));
    // Half of 96 MiB is generous for 1 MiB announced: data already on its way sits in socket
    // buffers and counts as sent. It still tells a broken-off download from one that was read to
    // the end.
    if (sent)
        QVERIFY2(http.streamed < sent / 2, qPrintable(QString::number(http.streamed)));
    const QStringList entries = QDir(install.opt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(std::none_of(entries.begin(), entries.end(), [](const QString &e) { return e.startsWith(u'.'); }),
             qPrintable(entries.join(u' ')));
}

void TestUpdates::backgroundCheckDownloadsBeforeItOffers()
{
    const Install install = makeInstall(QStringLiteral("background"));
    const QByteArray archive = makeArchive(QStringLiteral("1.3"));
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/velbo-1.3.tar.gz"] = {200, archive};
    http.answers["/feed.json"] = {200,
                                  feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/velbo-1.3.tar.gz")),
                                              archive.size(), m_keys.sign(archive))})};
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(install, http.url(QStringLiteral("/feed.json")), network);
    // The first check is due almost at once, the next after a day, so the test sees one background
    // check and no second.
    config.firstCheck = std::chrono::milliseconds(1);
    config.interval = std::chrono::hours(24);
    QStringList launched;
    config.relauncher.launch = [&launched](const QString &program, const QStringList &) {
        launched << program;
        return true;
    };
    ReleaseUpdater updater(config);
    QList<ReleaseUpdater::Offer> offers;
    // Set right after construction and before the event loop runs, so the timer cannot fire
    // without it. The two requests counted are the feed and the archive.
    updater.showDialog = [&](const ReleaseUpdater::Offer &offer) {
        // By the time it is offered, the archive is here and verified.
        QCOMPARE(http.received.size(), 2);
        offers << offer;
    };
    QList<ReleaseUpdater::Progress> progress;
    updater.showProgress = [&progress](const ReleaseUpdater::Progress &p) { progress << p; };

    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(offers.first().installable);
    QVERIFY(offers.first().downloaded);
    QCOMPARE(http.received.last().target, QByteArray("/velbo-1.3.tar.gz"));
    QVERIFY(!updater.sessionInProgress());
    // Nobody asked: a background session shows no progress.
    QVERIFY(std::all_of(progress.begin(), progress.end(),
                        [](const auto &p) { return p.stage == ReleaseUpdater::Progress::Stage::none; }));
    // Downloading in the background changes nothing about the installed version; the link moves
    // only once the user agrees.
    QCOMPARE(QFileInfo(install.opt + QStringLiteral("/current")).symLinkTarget(), install.running);

    // "Install and relaunch": no second download.
    QVERIFY(offers.first().release);
    // install() takes the archive that is already there. The count of requests stays at two, and
    // the link moves to the new release.
    updater.install(*offers.first().release);
    QTRY_COMPARE(launched.size(), 1);
    QCOMPARE(http.received.size(), 2);
    QCOMPARE(QFileInfo(install.opt + QStringLiteral("/current")).symLinkTarget(),
             install.opt + QStringLiteral("/velbo-1.3"));
}

void TestUpdates::checkWhileBackgroundRunsShowsProgressAndResult()
{
    const Install install = makeInstall(QStringLiteral("waiting"));
    HttpResponder http;
    QVERIFY(http.listen());
    // The answer is held back, so the background session stays open for as long as the test needs
    // it.
    http.handler = [](const HttpResponder::Received &) { return HttpResponder::Answer::held(); };
    QNetworkAccessManager network;
    ReleaseUpdater::Config config =
        configFor(install, QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(http.port())), network);
    config.firstCheck = std::chrono::milliseconds(1);
    config.interval = std::chrono::hours(24);
    auto owned = std::make_unique<ReleaseUpdater>(config);
    ReleaseUpdater &updater = *owned;
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    QList<ReleaseUpdater::Progress::Stage> stages;
    updater.showProgress = [&stages](const ReleaseUpdater::Progress &p) { stages << p.stage; };
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    updates.activate = [] {};

    QTRY_COMPARE(http.received.size(), 1);
    QVERIFY(updater.sessionInProgress());
    // The user's check while the background one waits: progress at once,
    // then the result when the feed answers.
    updates.check();
    // The wrapper finds a session running and passes the request on without a probe. The progress
    // is reported from within the call, before the event loop turns again.
    QCOMPARE(stages, QList{ReleaseUpdater::Progress::Stage::checking});
    QVERIFY(offers.isEmpty());
    http.answerHeld({200, feed({})});
    // An empty feed gives an offer without a release and without an error, which is how "up to
    // date" looks in the updater's own dialog.
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(!offers.first().release);
    QVERIFY(!offers.first().error);
    QCOMPARE(stages.last(), ReleaseUpdater::Progress::Stage::none);
    QVERIFY(!updater.sessionInProgress());
    // The user's check joined the request already running; it did not send one of its own.
    QCOMPARE(http.received.size(), 1);
}

void TestUpdates::requestsEndAndFreeTheUpdater_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("takes the connection, never answers") << QStringLiteral("silent");
    QTest::newRow("answers a byte at a time") << QStringLiteral("trickle");
}

void TestUpdates::requestsEndAndFreeTheUpdater()
{
    QFETCH(QString, server);
    const Install install = makeInstall(QStringLiteral("late-") + server);
    HttpResponder http;
    QVERIFY(http.listen());
    http.handler = [&server](const HttpResponder::Received &) { return lateAnswer(server); };
    QNetworkAccessManager network;
    ReleaseUpdater::Config config =
        configFor(install, QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(http.port())), network);
    // The silence limit ends the silent server after 400 ms. The trickling one sends a byte every
    // 50 ms, so it never falls silent that long and runs into the 1500 ms for the whole request.
    config.silence = std::chrono::milliseconds(400);
    config.feedDeadline = std::chrono::milliseconds(1500);
    config.archiveDeadline = std::chrono::milliseconds(1500);
    auto owned = std::make_unique<ReleaseUpdater>(config);
    ReleaseUpdater &updater = *owned;
    QStringList failures;
    updater.showFailure = [&failures](const QString &why) { failures << why; };
    updater.showProgress = [](const ReleaseUpdater::Progress &) {};
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    updates.activate = [] {};

    // The user's check: a notice says it failed, and the updater is free again.
    updates.check();
    QVERIFY(updater.sessionInProgress());
    QTRY_COMPARE_WITH_TIMEOUT(Notice::open().size(), 1, WorkProgress::hungMs);
    QCOMPARE(Notice::open().first()->text(), QStringLiteral("Couldn't check for updates"));
    // As important as the notice: a request that never ended would leave the updater busy, and
    // each later check would be turned away.
    QVERIFY(updater.canCheckForUpdates());

    // The archive: the same limits, and the install's failure says so.
    UpdateFeed::Release release;
    release.version = QStringLiteral("1.3");
    release.archive = QUrl(QStringLiteral("http://127.0.0.1:%1/velbo-1.3.tar.gz").arg(http.port()));
    // At one byte every 50 ms, 1000 bytes would take 50 seconds, so the trickling archive meets
    // its deadline long before it is complete.
    release.size = 1000;
    release.signature = QByteArray(64, 'x');
    updater.install(release);
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, WorkProgress::hungMs);
    QVERIFY(!updater.sessionInProgress());
    QCOMPARE(QFileInfo(install.opt + QStringLiteral("/current")).symLinkTarget(), install.running);
}

void TestUpdates::usersCheckShowsItRunsAndLogsWhyItFailed_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("czech");
    // The exact reason goes to the log, in the user's language. The notice has the same general
    // words in all of these rows.
    QTest::addColumn<QString>("why"); // {url}: the feed's address
    // Which limit ends the check: only that one is short, so that a loaded
    // machine's pace cannot end it first.
    QTest::addColumn<Limit>("limit");
    QTest::newRow("silent") << QStringLiteral("silent") << false << QStringLiteral("no answer from {url}")
                            << Limit::silence;
    QTest::newRow("trickling") << QStringLiteral("trickle") << false
                               << QStringLiteral("no complete answer in time from {url}") << Limit::deadline;
    QTest::newRow("500") << QStringLiteral("500") << false
                         << QStringLiteral("the server 127.0.0.1 answered with error HTTP 500") << Limit::none;
    QTest::newRow("404") << QStringLiteral("404") << false
                         << QStringLiteral("the server 127.0.0.1 answered with error HTTP 404") << Limit::none;
    // The answer is read only up to 1 MiB, so a server cannot fill the memory through the feed.
    // Blanks are used because they are no error in JSON by themselves; the length has to be what
    // ends it.
    QTest::newRow("3 MiB") << QStringLiteral("large") << false
                           << QStringLiteral("the answer from {url} is longer than 1 MiB") << Limit::none;
    QTest::newRow("not JSON") << QStringLiteral("html") << false << QStringLiteral("the feed is not a JSON object")
                              << Limit::none;
    QTest::newRow("500, Czech") << QStringLiteral("500") << true
                                << QStringLiteral("server 127.0.0.1 odpověděl chybou HTTP 500") << Limit::none;
    QTest::newRow("silent, Czech") << QStringLiteral("silent") << true << QStringLiteral("server {url} neodpovídá")
                                   << Limit::silence;
}

void TestUpdates::usersCheckShowsItRunsAndLogsWhyItFailed()
{
    QFETCH(QString, server);
    QFETCH(bool, czech);
    QFETCH(QString, why);
    QFETCH(Limit, limit);
    L::overrideForTesting(czech);
    HttpResponder http;
    QVERIFY(http.listen());
    http.handler = [&server](const HttpResponder::Received &) {
        if (server == QLatin1String("silent") || server == QLatin1String("trickle"))
            return lateAnswer(server);
        if (server == QLatin1String("large"))
            return HttpResponder::Answer{200, QByteArray(3 << 20, ' ')};
        if (server == QLatin1String("html"))
            return HttpResponder::Answer{200, "<html>Not here</html>"};
        // The remaining rows use the status code as the server's name, so "500" is answered with
        // HTTP 500.
        return HttpResponder::Answer{server.toInt(), "oops"};
    };
    QNetworkAccessManager network;
    const QUrl url = http.url(QStringLiteral("/feed.json"));
    ReleaseUpdater::Config config = configFor(url, network);
    // The limit the row is about far shorter than the real 30 s; the other
    // one far longer than any answer takes, however slowly it comes.
    const std::chrono::milliseconds never(WorkProgress::hungMs);
    config.silence = limit == Limit::silence ? std::chrono::milliseconds(400) : never;
    config.feedDeadline = limit == Limit::deadline ? std::chrono::milliseconds(1500) : never;
    Updates updates(std::make_unique<ReleaseUpdater>(config), QStringLiteral("1.2"));
    updates.activate = [] {};

    // At once: the check shows that it runs.
    updates.check();
    // Checked without waiting: the box must be open by the time check() returns, however slow the
    // server is.
    QCOMPARE(shown<QProgressDialog>().size(), 1);
    QCOMPARE(shown<QProgressDialog>().first()->labelText(),
             czech ? QStringLiteral("Hledání aktualizací…") : QStringLiteral("Checking for updates…"));

    // Then the notice with its own words, and the reason in the log.
    QTest::ignoreMessage(QtInfoMsg,
                         qPrintable(QStringLiteral("update check failed: ")
                                    + QString(why).replace(QStringLiteral("{url}"), url.toString())));
    QTRY_COMPARE_WITH_TIMEOUT(Notice::open().size(), 1, WorkProgress::hungMs);
    // Fetched after the language was set, so the expected words are in the row's language. The box
    // showing progress has to go as well.
    const UpdateTexts::Message failed = UpdateTexts::checkFailed();
    QCOMPARE(Notice::open().first()->text(), failed.title);
    QCOMPARE(Notice::open().first()->informativeText(), failed.text);
    QTRY_VERIFY(shown<QProgressDialog>().isEmpty());
}

void TestUpdates::quittingWhileRequestsRunShowsNothing_data()
{
    QTest::addColumn<QString>("session");
    QTest::newRow("the user's check") << QStringLiteral("check");
    QTest::newRow("the updater's own check") << QStringLiteral("dialog");
    QTest::newRow("a download") << QStringLiteral("install");
}

void TestUpdates::quittingWhileRequestsRunShowsNothing()
{
    QFETCH(QString, session);
    const Install install = makeInstall(QStringLiteral("quit-") + session);
    HttpResponder http;
    QVERIFY(http.listen());
    http.handler = [](const HttpResponder::Received &) { return HttpResponder::Answer::held(); };
    QNetworkAccessManager network;
    auto owned = std::make_unique<ReleaseUpdater>(configFor(install, http.url(QStringLiteral("/feed.json")), network));
    ReleaseUpdater &updater = *owned;
    // Dialogs and failures share one counter, since neither may show once the application is
    // quitting.
    int told = 0;
    updater.showDialog = [&told](const ReleaseUpdater::Offer &) { ++told; };
    updater.showFailure = [&told](const QString &) { ++told; };
    // Held by pointer so that it can be destroyed in the middle of the test. It takes the updater
    // with it, while the network manager lives on.
    auto updates = std::make_unique<Updates>(std::move(owned), QStringLiteral("1.2"));
    updates->activate = [] {};
    if (session == QLatin1String("check")) {
        updates->check();
    } else if (session == QLatin1String("dialog")) {
        updater.checkForUpdates();
    } else {
        UpdateFeed::Release release;
        release.version = QStringLiteral("1.3");
        release.archive = http.url(QStringLiteral("/velbo-1.3.tar.gz"));
        release.size = 1000;
        release.signature = QByteArray(64, 'x');
        updater.install(release);
    }
    // The request has reached the server, so the objects are destroyed with it truly under way and
    // not before it was sent.
    QTRY_COMPARE(http.received.size(), 1);

    // The application quits: the request ends with its updater, and nothing more shows.
    updates.reset();
    // Gives signals that were queued during the destruction a chance to show something before the
    // counter is read.
    QCoreApplication::processEvents();
    QCOMPARE(told, 0);
    QVERIFY(Notice::open().isEmpty());
    QTRY_VERIFY(shown<QProgressDialog>().isEmpty());
}

void TestUpdates::failedInstallSaysWhyInTheBody()
{
    const Install install = makeInstall(QStringLiteral("why"));
    QNetworkAccessManager network;
    // Nothing is served at this address and nothing is asked there: the size is refused before any
    // request. The box is therefore open as soon as install() returns, and the test need not wait.
    ReleaseUpdater updater(configFor(install, QUrl(QStringLiteral("http://127.0.0.1:1/feed.json")), network));
    updater.showProgress = [](const ReleaseUpdater::Progress &) {};
    UpdateFeed::Release release;
    release.version = QStringLiteral("1.3");
    release.archive = QUrl(QStringLiteral("http://127.0.0.1:1/velbo-1.3.tar.gz"));
    release.size = UpdateFeed::maxArchiveBytes + 1;
    release.signature = QByteArray(64, 'x');
    updater.install(release);
    QMessageBox *box = nullptr;
    // showFailure was left alone, so the updater opens a box of its own. It is no notice and has
    // to be looked up among the top-level windows.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<QMessageBox *>(window); shown && shown->isVisible())
            box = shown;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("The update couldn't be installed"));
    // The same reason starts in lower case and has no full stop where it is logged or passed on.
    // In the box it stands as a sentence, with a capital letter and a full stop.
    QVERIFY2(box->informativeText().startsWith(QStringLiteral("The archive would have ")),
             qPrintable(box->informativeText()));
    QVERIFY2(box->informativeText().endsWith(QStringLiteral("more than a release ever has.")),
             qPrintable(box->informativeText()));
    box->close();
}

void TestUpdates::failedBackgroundDownloadOffersNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("userAsked"); // checked for updates while it ran
    // Each of the four faults runs with and without a user who asked meanwhile. The fault is
    // handled alike; only whether someone is told differs.
    for (const bool asked : {false, true}) {
        const char *who = asked ? ", the user asked meanwhile" : ", nobody asked";
        for (const char *fault : {"bad signature", "short", "silent", "timed out"})
            QTest::addRow("%s%s", fault, who) << QString::fromLatin1(fault) << asked;
    }
}

void TestUpdates::failedBackgroundDownloadOffersNothing()
{
    QFETCH(QString, fault);
    QFETCH(bool, userAsked);
    const Install install =
        makeInstall(QStringLiteral("bgfail-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    const QByteArray archive = makeArchive(QStringLiteral("1.3"));
    QByteArray signature = m_keys.sign(archive);
    if (fault == QLatin1String("bad signature"))
        signature[5] = char(signature[5] ^ 1);
    HttpResponder http;
    QVERIFY(http.listen());
    const QUrl archiveUrl = http.url(QStringLiteral("/velbo-1.3.tar.gz"));
    http.answers["/feed.json"] = {200, feed({entry(QStringLiteral("1.3"), archiveUrl, archive.size(), signature)})};
    // A byte every 200 ms keeps within the 400 ms of silence allowed, so only the archive's
    // deadline can end this download. The other rows hold the answer and decide later what to
    // send.
    if (fault == QLatin1String("timed out")) {
        HttpResponder::Answer trickle;
        trickle.stream = [] { return QByteArray(1, 'x'); };
        trickle.every = std::chrono::milliseconds(200);
        http.answers["/velbo-1.3.tar.gz"] = trickle;
    } else {
        http.answers["/velbo-1.3.tar.gz"] = HttpResponder::Answer::held();
    }

    FakeClock clock;
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(install, http.url(QStringLiteral("/feed.json")), network);
    // The daily schedule and the archive's deadline follow this clock, so a minute or a day passes
    // in one step. The row called "silent" moves no clock and waits out the 400 ms. The clock is
    // stored by address and declared before the updater.
    config.clock = &clock;
    config.firstCheck = std::chrono::minutes(1);
    config.interval = std::chrono::hours(24);
    config.silence = std::chrono::milliseconds(400);
    ReleaseUpdater updater(config);
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    QStringList failures;
    updater.showFailure = [&failures](const QString &why) { failures << why; };
    updater.showProgress = [](const ReleaseUpdater::Progress &) {};

    clock.advance(config.firstCheck);
    // The feed and then the archive have been asked for, so the download is under way when the
    // user's check comes or the fault strikes.
    QTRY_COMPARE(http.received.size(), 2);
    QCOMPARE(http.received.last().target, QByteArray("/velbo-1.3.tar.gz"));
    if (userAsked)
        updater.checkForUpdates();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^background download failed: ")));
    // "silent" has no branch here because its answer simply stays held. "short" sends half of what
    // the feed announced.
    if (fault == QLatin1String("bad signature"))
        http.answerHeld({200, archive});
    else if (fault == QLatin1String("short"))
        http.answerHeld({200, archive.left(archive.size() / 2)});
    else if (fault == QLatin1String("timed out"))
        clock.advance(config.archiveDeadline);
    QTRY_VERIFY_WITH_TIMEOUT(!updater.sessionInProgress(), WorkProgress::hungMs);

    // Nothing is offered that could not be fetched; whoever asked hears why, once.
    QVERIFY(offers.isEmpty());
    QCOMPARE(failures.size(), userAsked ? 1 : 0);
    QCOMPARE(QFileInfo(install.opt + QStringLiteral("/current")).symLinkTarget(), install.running);
    // Only the link and the old release are left, so nothing of the broken download stays behind.
    QCOMPARE(entriesOf(install.opt), (QStringList{QStringLiteral("current"), QStringLiteral("velbo-1.2")}));

    // Tomorrow's check tries again, and a sound archive is offered then.
    http.answers["/velbo-1.3.tar.gz"] = {200, archive};
    // The entry is written anew because one of the rows had put a bad signature in it.
    http.answers["/feed.json"] = {
        200, feed({entry(QStringLiteral("1.3"), archiveUrl, archive.size(), m_keys.sign(archive))})};
    // Jumps to the next check that is due. That there is one shows a failed download did not stop
    // the daily schedule.
    QVERIFY(clock.advanceToNextTimer());
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(offers.first().downloaded);
    QCOMPARE(failures.size(), userAsked ? 1 : 0);
}

void TestUpdates::unusableEntriesAreNoUpToDate_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("czech");
    QTest::addColumn<bool>("usable"); // false: the honest message, true: up to date
    const qint64 fine = 1000;
    // 300 MiB lies above the cap of 256 MiB.
    QTest::newRow("300 MiB announced") << QStringLiteral("1.3") << (qint64(300) << 20) << false << false;
    QTest::newRow("a version ending in a newline") << QStringLiteral("1.2.3\n") << fine << false << false;
    QTest::newRow("a pre-release version") << QStringLiteral("1.2.3-beta") << fine << false << false;
    QTest::newRow("an empty part") << QStringLiteral("1..2") << fine << false << false;
    // Twenty nines are more than 64 bits can hold, where the largest value is about 1.8e19. Such a
    // part is refused and not read as some other number.
    QTest::newRow("a part of twenty digits") << QStringLiteral("99999999999999999999.0") << fine << false << false;
    QTest::newRow("in Czech") << QStringLiteral("1.2.3-beta") << fine << true << false;
    // An unusable entry that is plainly older changes nothing.
    QTest::newRow("an older version, too large") << QStringLiteral("1.1") << (qint64(300) << 20) << false << true;
}

void TestUpdates::unusableEntriesAreNoUpToDate()
{
    QFETCH(QString, version);
    QFETCH(qint64, size);
    QFETCH(bool, czech);
    QFETCH(bool, usable);
    L::overrideForTesting(czech);
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/feed.json"] = {
        200, feed({entry(version, http.url(QStringLiteral("/a.tar.gz")), size, QByteArray(64, 'x'))})};
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(http.url(QStringLiteral("/feed.json")), network);
    auto owned = std::make_unique<ReleaseUpdater>(config);
    ReleaseUpdater &updater = *owned;
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    updater.showProgress = [](const ReleaseUpdater::Progress &) {};
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    updates.activate = [] {};

    // Why the entry was not used goes to the log.
    const QRegularExpression logged(QStringLiteral("^feed entry .* not used: "));
    // One call covers one message, and the feed is read twice in this test, so the same
    // expectation is registered again before the second check.
    if (!usable)
        QTest::ignoreMessage(QtWarningMsg, logged);
    updates.check();
    QTRY_COMPARE(Notice::open().size(), 1);
    const UpdateTexts::Message expected =
        usable ? UpdateTexts::upToDate(QStringLiteral("1.2")) : UpdateTexts::unusable();
    QCOMPARE(Notice::open().first()->text(), expected.title);
    QCOMPARE(Notice::open().first()->informativeText(), expected.text);
    if (!usable) {
        // The words are spelled out here as well, since comparing with UpdateTexts alone would
        // pass whatever it says.
        QCOMPARE(expected.title,
                 czech ? QStringLiteral("Informace o aktualizaci nelze použít")
                       : QStringLiteral("Couldn't use the update information"));
        QCOMPARE(expected.text,
                 czech ? QStringLiteral("Údaje serveru aktualizací o nových verzích nelze použít, a tak se nic "
                                        "nestáhlo. Zkuste to později.")
                       : QStringLiteral("The update server's information about new versions can't be used, so "
                                        "nothing was downloaded. Try again later."));
    }

    // The updater's own dialog says the same.
    if (!usable)
        QTest::ignoreMessage(QtWarningMsg, logged);
    updater.checkForUpdates();
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(!offers.first().release);
    // The error tells the two answers without a release apart: with one the information was
    // unusable, without one there is nothing newer.
    QCOMPARE(offers.first().error.has_value(), !usable);
    if (!usable)
        QCOMPARE(offers.first().error->code, UpdateFramework::unusableInformation);
    // Nothing was downloaded.
    QCOMPARE(http.received.size(), 2);
}

void TestUpdates::installPressedDuringBackgroundDownloadFollowsIt()
{
    const Install install = makeInstall(QStringLiteral("pressed"));
    const QByteArray archive = makeArchive(QStringLiteral("1.3"));
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/feed.json"] = {200,
                                  feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/velbo-1.3.tar.gz")),
                                              archive.size(), m_keys.sign(archive))})};
    http.answers["/velbo-1.3.tar.gz"] = HttpResponder::Answer::held();
    FakeClock clock;
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(install, http.url(QStringLiteral("/feed.json")), network);
    config.clock = &clock;
    config.firstCheck = std::chrono::minutes(1);
    config.interval = std::chrono::hours(24);
    Recorded recorded;
    // The launch has to be replaced in the Config before the updater is built, the other callbacks
    // afterwards.
    recorded.launchesOf(config);
    ReleaseUpdater updater(config);
    recorded.watch(updater);
    const QStringList &launched = recorded.launched;
    const QStringList &failures = recorded.failures;
    QList<ReleaseUpdater::Progress> &progress = recorded.progress;

    // The user's check opens the offer (the updater's own box)...
    updater.checkForUpdates();
    QTRY_COMPARE(shown<QMessageBox>().size(), 1);
    QMessageBox *offer = shown<QMessageBox>().first();
    QCOMPARE(offer->text(), QStringLiteral("Velbo 1.3 is available"));
    // ...and while it waits, the daily check starts downloading.
    clock.advance(config.firstCheck);
    // Three requests so far: the feed for the user's check, the feed again for the daily one, and
    // the archive, whose answer is held.
    QTRY_COMPARE(http.received.size(), 3);
    QCOMPARE(http.received.last().target, QByteArray("/velbo-1.3.tar.gz"));
    // What was reported during the checks is dropped, so anything in the list from here on comes
    // from the press of the button.
    progress.clear();

    // In the windows' look: their capsule buttons, labelled in sentence case.
    QAbstractButton *go = buttonNamed(offer, QStringLiteral("Install and relaunch"));
    QVERIFY(qobject_cast<VelboButtonStyle *>(go));
    QVERIFY(qobject_cast<VelboButtonStyle *>(buttonNamed(offer, QStringLiteral("Later"))));
    go->click();
    // The running download's progress shows at once.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().stage, ReleaseUpdater::Progress::Stage::downloading);
    // The total is known before any byte has come, because it is the size the feed announced and
    // not one from the server's answer.
    QCOMPARE(progress.last().total, archive.size());

    http.answerHeld({200, archive});
    QTRY_COMPARE(launched.size(), 1);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(QFileInfo(install.opt + QStringLiteral("/current")).symLinkTarget(),
             install.opt + QStringLiteral("/velbo-1.3"));
    // One download, and no second offer.
    QCOMPARE(http.received.size(), 3);
    QVERIFY(shown<QMessageBox>().isEmpty());
    QCOMPARE(progress.last().stage, ReleaseUpdater::Progress::Stage::none);
}

void TestUpdates::returnPressesTheFocusedOfferButton_data()
{
    QTest::addColumn<QString>("focus"); // the button given the focus first, if any
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("installs");
    const QStringList returnKey{QStringLiteral("return")};
    // No button is given the focus here, so Return has to reach the default one, which installs.
    QTest::newRow("Return as it opens") << QString() << returnKey << true;
    QTest::newRow("Return, the focus on Install") << QStringLiteral("Install and relaunch") << returnKey << true;
    QTest::newRow("Return, the focus on Later") << QStringLiteral("Later") << returnKey << false;
    // Tab moves the focus from Install to Later. Return must then press the focused button and not
    // the default, or a user who chose Later would start an install.
    QTest::newRow("Tab, then Return") << QString() << QStringList{QStringLiteral("tab"), QStringLiteral("return")}
                                      << false;
    // The Enter key of the keypad has a key code of its own in Qt, so it needs a row beside
    // Return.
    QTest::newRow("Tab, then keypad Enter")
        << QString() << QStringList{QStringLiteral("tab"), QStringLiteral("enter")} << false;
}

void TestUpdates::returnPressesTheFocusedOfferButton()
{
    QFETCH(QString, focus);
    QFETCH(QStringList, keys);
    QFETCH(bool, installs);
    // Counts the rows, so that each gets an install folder of its own: "return-1", "return-2" and
    // so on.
    static int run = 0;
    const Install install = makeInstall(QStringLiteral("return-%1").arg(++run));
    const QByteArray archive = makeArchive(QStringLiteral("1.3"));
    HttpResponder http;
    QVERIFY(http.listen());
    http.answers["/feed.json"] = {200,
                                  feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/velbo-1.3.tar.gz")),
                                              archive.size(), m_keys.sign(archive))})};
    http.answers["/velbo-1.3.tar.gz"] = {200, archive};
    QNetworkAccessManager network;
    ReleaseUpdater::Config config = configFor(install, http.url(QStringLiteral("/feed.json")), network);
    Recorded recorded;
    recorded.launchesOf(config);
    ReleaseUpdater updater(config);
    recorded.watch(updater);
    const QStringList &launched = recorded.launched;
    const QStringList &failures = recorded.failures;
    QList<ReleaseUpdater::Progress> &progress = recorded.progress;

    updater.checkForUpdates();
    QTRY_COMPARE(shown<QMessageBox>().size(), 1);
    QMessageBox *offer = shown<QMessageBox>().first();
    // Typed keys go to the active window; without this wait they could be lost.
    QVERIFY(QTest::qWaitForWindowActive(offer));
    if (!focus.isEmpty())
        buttonNamed(offer, focus)->setFocus(Qt::TabFocusReason);
    typeKeys(keys);
    // Either button closes the offer, so this wait fits all rows. What was pressed shows in the
    // progress and the launches.
    QTRY_VERIFY(shown<QMessageBox>().isEmpty());
    const auto downloading = [&progress] {
        // The whole list is searched because the stage changes as the install goes on, and the
        // last entry may be past the download.
        return std::ranges::any_of(progress, [](const ReleaseUpdater::Progress &p) {
            return p.stage == ReleaseUpdater::Progress::Stage::downloading;
        });
    };
    if (installs) {
        QTRY_COMPARE(launched.size(), 1);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QVERIFY(downloading());
    } else {
        // "Later": no download starts (the install's progress would show at once).
        QVERIFY(!downloading());
        QVERIFY(launched.isEmpty());
    }
}

void TestUpdates::reasonsInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QString>("reason"); // {size}: the announced size, {folder}: the install folder
    QTest::addColumn<bool>("logged");    // the system's or tar's own words go to the log
    // Adds two rows for a fault, one for each language, with the same fault and the same
    // expectation about the log. The texts are read as UTF-8 for the Czech letters.
    const auto both = [](const char *name, const char *fault, const char *english, const char *czech, bool logged) {
        QTest::addRow("%s, English", name)
            << QString::fromLatin1(fault) << false << QString::fromUtf8(english) << logged;
        QTest::addRow("%s, Czech", name) << QString::fromLatin1(fault) << true << QString::fromUtf8(czech) << logged;
    };
    // Faults the updater finds by itself have no further words to log. Where the server, the
    // system or tar reports something, that goes to the log beside the translated reason.
    both("signature", "signature", "the archive's signature does not match", "podpis archivu nesouhlasí", false);
    both("short", "short", "the archive has 100 bytes, not the {size} announced",
         "archiv má 100 bajtů, ne ohlášených {size}", false);
    both("too large", "large", "the archive would have {size} bytes, more than a release ever has",
         "archiv by měl {size} bajtů, víc než kterékoli vydání", false);
    both("missing", "missing", "the server 127.0.0.1 answered with error HTTP 404",
         "server 127.0.0.1 odpověděl chybou HTTP 404", true);
    both("download not written", "write", "the system does not allow a file this large in {folder}",
         "systém ve složce {folder} nedovolí tak velký soubor", true);
    both("not gzip'd", "unpack", "the archive is damaged and could not be unpacked",
         "archiv je poškozený a nelze ho rozbalit", true);
    both("truncated", "truncated", "the archive is damaged and could not be unpacked",
         "archiv je poškozený a nelze ho rozbalit", true);
    both("disk full while unpacking", "full", "there is not enough free space in {folder}",
         "ve složce {folder} není dost volného místa", true);
}

void TestUpdates::reasonsInTheUsersLanguage()
{
    QFETCH(QString, fault);
    QFETCH(bool, czech);
    QFETCH(QString, reason);
    QFETCH(bool, logged);
    L::overrideForTesting(czech);
    const Install install =
        makeInstall(QStringLiteral("why-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    // Not gzip'd at all, or cut in half: verified, then refused by tar.
    // Megabytes of zeros, a few kilobytes packed, fill the disk only as they
    // are unpacked. Else larger than the file-size limit the write row sets.
    QByteArray archive = fault == QLatin1String("unpack") ? QByteArray("signed, but no archive")
        : fault == QLatin1String("full")                  ? makeArchive(QStringLiteral("1.3"), {}, 0, 4 << 20)
                                                          : makeArchive(QStringLiteral("1.3"), {}, 512 << 10);
    if (fault == QLatin1String("truncated"))
        archive = archive.left(archive.size() / 2);
    HttpResponder http;
    QVERIFY(http.listen());
    // For "missing" no answer is set up, and the responder's 404 for an unknown path is the fault.
    // "short" sends 100 bytes, the number its reason names.
    if (fault != QLatin1String("missing"))
        http.answers["/velbo-1.3.tar.gz"] = {200, fault == QLatin1String("short") ? archive.left(100) : archive};
    QNetworkAccessManager network;
    ReleaseUpdater updater(configFor(install, http.url(QStringLiteral("/feed.json")), network));
    QStringList failures;
    updater.showFailure = [&failures](const QString &why) { failures << why; };
    updater.showProgress = [](const ReleaseUpdater::Progress &) {};
    UpdateFeed::Release release;
    release.version = QStringLiteral("1.3");
    release.archive = http.url(QStringLiteral("/velbo-1.3.tar.gz"));
    release.size = fault == QLatin1String("large") ? UpdateFeed::maxArchiveBytes + 1 : archive.size();
    // Signed after the archive was cut, so the truncated one carries a valid signature and fails
    // only when it is unpacked.
    release.signature = m_keys.sign(archive);
    if (fault == QLatin1String("signature"))
        release.signature[5] = char(release.signature[5] ^ 1);
    // The texts hold placeholders because the size and the folder are known only now.
    reason.replace(QStringLiteral("{size}"), QString::number(release.size));
    reason.replace(QStringLiteral("{folder}"), install.opt);

    // A file-size limit makes the system refuse writes, as a full disk
    // would: the download's own, or, below the download's size, tar's.
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    // By default this signal kills a process that writes past its file-size limit. Ignored, the
    // write fails with an error instead, and since ignored signals stay ignored in a started
    // program, tar gets the same error.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (fault == QLatin1String("write") || fault == QLatin1String("full")) {
        rlimit limited = before;
        // Not on a block's edge: one of tar's writes is cut short.
        limited.rlim_cur = fault == QLatin1String("write") ? 64 << 10 : 100'000;
        // In the "full" row the archive must fit under the limit, so the download succeeds and the
        // 4 MiB of zeros hit it while being unpacked.
        QVERIFY(qint64(limited.rlim_cur) > (fault == QLatin1String("full") ? archive.size() : 0));
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^update not installed: ")));
    // The raw words, in whatever language they come, are logged beside the reason.
    if (logged)
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(u'^' + QRegularExpression::escape(reason) + QStringLiteral(": \\S")));
    updater.install(release);
    QTRY_VERIFY_WITH_TIMEOUT(!updater.sessionInProgress(), WorkProgress::hungMs);
    // Both settings belong to the whole process, so they are put back before the comparisons,
    // which leave the test when they fail.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);

    // The user reads the reason alone, in their language.
    QCOMPARE(failures, QStringList{reason});
    QCOMPARE(entriesOf(install.opt), (QStringList{QStringLiteral("current"), QStringLiteral("velbo-1.2")}));
}

void TestUpdates::cancelEndsTheDownloadAndRemovesIt_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("English") << false << QStringLiteral("Cancel");
    QTest::newRow("Czech") << true << QStringLiteral("Zrušit");
}

void TestUpdates::cancelEndsTheDownloadAndRemovesIt()
{
    QFETCH(bool, czech);
    QFETCH(QString, cancel);
    L::overrideForTesting(czech);
    const Install install =
        makeInstall(QStringLiteral("cancel-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    // A byte at a time: it would take half an hour.
    HttpResponder http;
    QVERIFY(http.listen());
    HttpResponder::Answer trickle;
    trickle.stream = [] { return QByteArray(1, 'x'); };
    trickle.every = std::chrono::milliseconds(20);
    http.answers["/velbo-1.3.tar.gz"] = trickle;
    QNetworkAccessManager network;
    ReleaseUpdater updater(configFor(install, http.url(QStringLiteral("/feed.json")), network));
    QStringList failures;
    updater.showFailure = [&failures](const QString &why) { failures << why; };
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    UpdateFeed::Release release;
    release.version = QStringLiteral("1.3");
    release.archive = http.url(QStringLiteral("/velbo-1.3.tar.gz"));
    release.size = 1800;
    release.signature = QByteArray(64, 'x');
    updater.install(release);

    // The progress box, with its partial file beside the versions.
    QTRY_COMPARE(shown<QProgressDialog>().size(), 1);
    QProgressDialog *box = shown<QProgressDialog>().first();
    // A value above zero shows that bytes have arrived, so the cancel meets a download under way
    // and not one still connecting.
    QTRY_VERIFY(box->value() > 0);
    // Counts unnamed files too, since a file system that supports them shows nothing in the
    // folder's listing while the download runs.
    QCOMPARE(partialDownloads(install.opt), 1);
    QAbstractButton *button = buttonNamed(box, cancel);
    QVERIFY2(button, qPrintable(cancel));
    button->click();

    QTRY_VERIFY(!updater.sessionInProgress());
    QTRY_VERIFY(shown<QProgressDialog>().isEmpty());
    // The user ended it, so it is no failure and needs no message, and no offer comes in its
    // place.
    QVERIFY(failures.isEmpty());
    QVERIFY(offers.isEmpty());
    QCOMPARE(partialDownloads(install.opt), 0);
    QCOMPARE(entriesOf(install.opt), (QStringList{QStringLiteral("current"), QStringLiteral("velbo-1.2")}));
    QCOMPARE(QFileInfo(install.opt + QStringLiteral("/current")).symLinkTarget(), install.running);
    // Free for the next try.
    QVERIFY(updater.canCheckForUpdates());
}

void TestUpdates::updatesKeepCurrentAndPrevious()
{
    // As the move left it, under the archive's name, with a folder of the
    // user's and an older release beside it.
    const QString opt = m_dir.filePath(QStringLiteral("prune/opt"));
    const QString first = opt + QStringLiteral("/velbo-1.2-linux-x86_64");
    makeRelease(first, QStringLiteral("1.2"));
    makeRelease(opt + QStringLiteral("/velbo-1.1"), QStringLiteral("1.1"));
    // Has a marker file but not a marker's words. Pruning has to read what is in the file, or it
    // would delete the user's own folder.
    TestFiles::write(opt + QStringLiteral("/notes/VELBO-RELEASE"), "my own notes");
    QVERIFY(ReleaseFolder::switchCurrent(opt, QStringLiteral("velbo-1.2-linux-x86_64")));
    QVERIFY(ReleaseUpdater::perUserInstall(first));

    HttpResponder http;
    QVERIFY(http.listen());
    QNetworkAccessManager network;
    // Runs one complete update with an updater of its own, as if the program had been started from
    // `running`. A failed check leaves only this lambda, and the listings compared after each call
    // then show the result.
    const auto update = [&](const QString &running, const QString &version) {
        const QByteArray archive = makeArchive(version);
        http.answers["/archive.tar.gz"] = {200, archive};
        Install install{opt, running};
        ReleaseUpdater updater(configFor(install, http.url(QStringLiteral("/feed.json")), network));
        QStringList failures;
        updater.showFailure = [&failures](const QString &why) { failures << why; };
        updater.showProgress = [](const ReleaseUpdater::Progress &) {};
        UpdateFeed::Release release;
        release.version = version;
        release.archive = http.url(QStringLiteral("/archive.tar.gz"));
        release.size = archive.size();
        release.signature = m_keys.sign(archive);
        updater.install(release);
        QTRY_VERIFY(!updater.sessionInProgress());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    };

    // The first update keeps the copy it ran from, whatever its name.
    update(first, QStringLiteral("1.3"));
    QCOMPARE(entriesOf(opt),
             (QStringList{QStringLiteral("current"), QStringLiteral("notes"), QStringLiteral("velbo-1.2-linux-x86_64"),
                          QStringLiteral("velbo-1.3")}));
    // The second, run from 1.3, lets the first copy go.
    update(opt + QStringLiteral("/velbo-1.3"), QStringLiteral("1.4"));
    QCOMPARE(entriesOf(opt),
             (QStringList{QStringLiteral("current"), QStringLiteral("notes"), QStringLiteral("velbo-1.3"),
                          QStringLiteral("velbo-1.4")}));
    QCOMPARE(QFileInfo(opt + QStringLiteral("/current")).symLinkTarget(), opt + QStringLiteral("/velbo-1.4"));

    // The folder "current" names stays even when nobody asks to keep it.
    QVERIFY(OldReleases::prune(opt, {}) == QStringList{opt + QStringLiteral("/velbo-1.3")});
    QCOMPARE(entriesOf(opt),
             (QStringList{QStringLiteral("current"), QStringLiteral("notes"), QStringLiteral("velbo-1.4")}));
}

void TestUpdates::killedWhileUnpackingLeavesNothingAfterTheNextStart()
{
    const Install install = makeInstall(QStringLiteral("killed"));
    // Fed through a pipe, half of it: tar unpacks what it has been given
    // and waits for the rest.
    const QByteArray archive = makeArchive(QStringLiteral("1.3"), {}, 2 << 20);
    // The pipe lies beside opt and not in it, so it does not show up in the listings of the
    // install folder.
    const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("killed/archive")));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    QProcess child;
    // Unpacking runs in a helper program because it has to be killed in the middle, which the test
    // process could not survive.
    child.start(QStringLiteral(VELBO_UNPACKCHILD), {install.opt, QFile::decodeName(fifo)});
    QVERIFY(child.waitForStarted(WorkProgress::hungMs));
    // The checks below leave the function when they fail. The guard then ends the helper, so it
    // does not go on after the test.
    const auto stopChild = qScopeGuard([&child] {
        if (child.state() != QProcess::NotRunning)
            ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(WorkProgress::hungMs);
    });
    // The pipe opens for writing once tar reads from it.
    int feed = -1;
    // Opening a pipe for writing without a reader would block. With O_NONBLOCK it fails instead
    // and is tried again until tar has opened its end; O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const auto openFeed = [&feed, &fifo] {
        if (feed < 0)
            feed = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return feed >= 0;
    };
    QTRY_VERIFY(openFeed());
    const auto closeFeed = qScopeGuard([&feed] {
        if (feed >= 0)
            ::close(std::exchange(feed, -1));
    });
    // Clears O_NONBLOCK again. Half the archive is about 1 MiB, far more than a pipe holds, so the
    // write has to wait while tar reads; otherwise it would stop short and the next check would
    // fail.
    QVERIFY(::fcntl(feed, F_SETFL, 0) == 0);
    const QByteArray half = archive.left(archive.size() / 2);
    QCOMPARE(::write(feed, half.constData(), size_t(half.size())), ssize_t(half.size()));

    // Unpacking: the download and the unpack folder beside the versions.
    const auto leftovers = [&install] {
        QStringList found;
        for (const QString &entry : entriesOf(install.opt)) {
            if (entry.startsWith(QLatin1String(".download-")) || entry.startsWith(QLatin1String(".unpack-")))
                found << entry;
        }
        return found;
    };
    // The names are sorted and ".download-" comes before ".unpack-", so the last one is the unpack
    // folder. The release folder inside it shows that tar is at work.
    QTRY_VERIFY(leftovers().size() == 2
                && QFileInfo::exists(install.opt + u'/' + leftovers().last() + QStringLiteral("/tree/velbo-1.3")));
    // The processes are noted while the helper lives, because orphans get another parent and could
    // not be found this way afterwards. tar may have started a program of its own to decompress,
    // which is noted too.
    const QList<qint64> tar = childrenOf(child.processId());
    QCOMPARE(tar.size(), 1);
    const QList<qint64> tarsOwn = childrenOf(tar.first());
    // A start meanwhile leaves a running update's files alone.
    QVERIFY(UpdateLeftovers::clear(install.opt).isEmpty());

    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(WorkProgress::hungMs));
    // tar ends with it, though its input is still open.
    QTRY_VERIFY(!running(tar.first()));
    ::close(std::exchange(feed, -1));
    // Checked after the pipe was closed, since a decompressor that waits for input ends once there
    // is no more to come.
    for (const qint64 pid : tarsOwn)
        QTRY_VERIFY(!running(pid));
    // A killed process cannot tidy up, so both are still there. Its holds ended with it, though,
    // which is why the next call may take them.
    QCOMPARE(leftovers().size(), 2);

    // The next start clears them, and nothing else.
    QCOMPARE(UpdateLeftovers::clear(install.opt).size(), 2);
    QCOMPARE(entriesOf(install.opt), (QStringList{QStringLiteral("current"), QStringLiteral("velbo-1.2")}));
}

void TestUpdates::startClearsOnlyWhatUpdatesLeft()
{
    const QString root = m_dir.filePath(QStringLiteral("leftovers"));
    const QString opt = root + QStringLiteral("/opt");
    const QString outside = root + QStringLiteral("/outside");
    TestFiles::write(outside + QStringLiteral("/keep"), "the user's");
    makeRelease(opt + QStringLiteral("/velbo-1.2"), QStringLiteral("1.2"));
    QVERIFY(ReleaseFolder::switchCurrent(opt, QStringLiteral("velbo-1.2")));

    // Left by updates: a download, an unpack folder (with a link inside,
    // which is not followed) and an old release set aside.
    TestFiles::write(opt + QStringLiteral("/.download-a1B2c3"), "partial");
    // The names copy what updates make: six letters or digits after the dash, and 32 hexadecimal
    // digits for a release set aside.
    TestFiles::write(opt + QStringLiteral("/.unpack-Zz9Yy8/tree/velbo-1.3/share/zeros"), "zeros");
    // Deleting the unpack folder has to remove this link and not what lies behind it; the file
    // outside is read again at the end.
    QVERIFY(QFile::link(outside, opt + QStringLiteral("/.unpack-Zz9Yy8/tree/velbo-1.3/elsewhere")));
    const QString aside = QStringLiteral(".velbo-1.1.old-0123456789abcdef0123456789abcdef");
    makeRelease(opt + u'/' + aside, QStringLiteral("1.1"));

    // Not as updates name or make them: links of those names, a folder
    // named as a download, names almost like theirs.
    QVERIFY(QFile::link(outside, opt + QStringLiteral("/.unpack-Link01")));
    QVERIFY(QFile::link(outside + QStringLiteral("/keep"), opt + QStringLiteral("/.download-Link02")));
    QVERIFY(QDir().mkpath(opt + QStringLiteral("/.download-Folder")));
    // Each name misses the pattern in one way: eight characters after the dash, three, no leading
    // dot, and another word. All of them belong to the user and stay.
    for (const char *name : {".download-toolong1", ".download-abc", "download-abc123", ".downloads-abc123"})
        TestFiles::write(opt + u'/' + QLatin1String(name), "mine");
    TestFiles::write(opt + QStringLiteral("/.unpacked-abc123/x"), "mine");

    // An update running now, in this or another instance: its files stay.
    QTemporaryFile download(opt + u'/' + QLatin1String(UpdateLeftovers::downloadTemplate));
    QVERIFY(download.open());
    // Names and kinds alone would mark these two for removal. What keeps them is the hold: the
    // download's lasts while its descriptor is open, the folder's as long as the object below
    // lives.
    UpdateLeftovers::holdWhileOpen(int(download.handle()));
    QVERIFY(QDir().mkpath(opt + QStringLiteral("/.unpack-Held12")));
    const UpdateLeftovers::Hold unpacking(opt + QStringLiteral("/.unpack-Held12"));

    // Returns the full paths of what it removed. Both lists are sorted first, so the order in
    // which the folder was read does not matter.
    QStringList removed = UpdateLeftovers::clear(opt);
    removed.sort();
    QStringList gone{opt + QStringLiteral("/.download-a1B2c3"), opt + u'/' + aside,
                     opt + QStringLiteral("/.unpack-Zz9Yy8")};
    gone.sort();
    QCOMPARE(removed, gone);
    // Everything that has to survive, so the comparison catches a file removed too many as well as
    // one left over.
    QStringList expected{QStringLiteral(".download-Folder"),  QStringLiteral(".download-Link02"),
                         QStringLiteral(".download-abc"),     QStringLiteral(".download-toolong1"),
                         QStringLiteral(".downloads-abc123"), QStringLiteral(".unpack-Held12"),
                         QStringLiteral(".unpack-Link01"),    QStringLiteral(".unpacked-abc123"),
                         QStringLiteral("current"),           QStringLiteral("download-abc123"),
                         QStringLiteral("velbo-1.2"),         QFileInfo(download.fileName()).fileName()};
    expected.sort();
    QStringList left = entriesOf(opt);
    left.sort();
    QCOMPARE(left, expected);
    // Three links led out of the install folder to this place. None of them was followed.
    QCOMPARE(TestFiles::read(outside + QStringLiteral("/keep")), QByteArray("the user's"));
}

void TestUpdates::moveNamesTheFolderAsUpdatesDo()
{
    const QString root = m_dir.filePath(QStringLiteral("movename"));
    // Named as the downloaded archive unpacks, with a platform suffix that the installed folder
    // must not keep.
    const QString source = root + QStringLiteral("/Downloads/velbo-2.0-linux-x86_64");
    makeRelease(source, QStringLiteral("2.0"));
    const QString opt = root + QStringLiteral("/opt");
    MoveOffer::Services services;
    services.where.releaseFolder = source;
    services.where.bareBuild = false;
    services.where.downloads = root + QStringLiteral("/Downloads");
    // The source is deleted instead of going to the desktop's trash, and the relauncher does
    // nothing, so the move touches only the test's own folders.
    services.files.moveToTrash = [](const QString &path) { return QDir(path).removeRecursively(); };
    services.relauncher.launch = [](const QString &, const QStringList &) { return true; };
    services.relauncher.quit = [] {};
    services.executable = source + QStringLiteral("/bin/velbo");
    services.desktopEntryId.clear();
    MoveOffer move(MoveOffer::Asked{false, opt}, services);
    move.moveNow();
    QVERIFY(!move.failure());
    // The folder is called "velbo-2.0", the name an update to 2.0 would use, so a move and an
    // update do not leave the same version under two names.
    QCOMPARE(entriesOf(opt), (QStringList{QStringLiteral("current"), QStringLiteral("velbo-2.0")}));
    QCOMPARE(QFileInfo(opt + QStringLiteral("/current")).symLinkTarget(), opt + QStringLiteral("/velbo-2.0"));
}

void TestUpdates::checkUpdatesWithoutFeedSaysSoAndEnds()
{
    for (const bool hasUpdater : {false, true}) {
        // New for each of the two cases, so the clock starts at zero and nothing recorded in the
        // first case shows in the second.
        FakeClock clock;
        QStringList printed;
        QList<int> exits;
        int checks = 0;
        RunModes::Targets targets;
        targets.checkForUpdates = [&checks] { ++checks; };
        targets.hasUpdater = [hasUpdater] { return hasUpdater; };
        LaunchOptions checkUpdates;
        checkUpdates.checkUpdates = true;
        RunModes modes(checkUpdates, targets,
                       RunModes::Output{[&printed](const QString &line) { printed << line; },
                                        [&exits](int status) { exits << status; }, &clock});
        modes.scheduleDelayedModes();
        if (!hasUpdater) {
            // At once: one line, status 0, no check.
            QCOMPARE(
                printed,
                QStringList{QStringLiteral("This build of Velbo has no update feed; it does not check for updates.")});
            QCOMPARE(exits, QList<int>{0});
            // Five seconds is beyond the three after which the other branch has made its check, so
            // a check that was only delayed would be seen.
            clock.advance(std::chrono::seconds(5));
            QCOMPARE(checks, 0);
        } else {
            // With an updater the check comes after a delay, by the fake clock. Nothing is printed
            // and the program does not end, as the check's result is still to come.
            clock.advance(std::chrono::seconds(3));
            QCOMPARE(checks, 1);
            QVERIFY(printed.isEmpty());
            QVERIFY(exits.isEmpty());
        }
    }
}

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
