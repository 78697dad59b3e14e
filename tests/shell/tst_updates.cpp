#include "L.h"
#include "LoopbackHttp.h"
#include "Notice.h"
#include "ReleaseFolder.h"
#include "ReleaseUpdater.h"
#include "UpdateFeed.h"
#include "Updates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

namespace {

// An updater underneath the wrapper that the test drives.
class FakeFramework : public UpdateFramework
{
public:
    bool sessionInProgress() const override { return session; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdateInformation() override { ++probes; }
    void checkForUpdates() override { ++dialogs; }

    bool session = false;
    bool canCheck = true;
    int probes = 0;
    int dialogs = 0;
};

struct Keys
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    Keys()
    {
        if (sodium_init() < 0)
            qFatal("libsodium did not start");
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }

    QByteArray sign(const QByteArray &data) const
    {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject entry(const QString &version, const QUrl &archive, qint64 size, const QByteArray &signature)
{
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("archive"), archive.toString()},
                       {QStringLiteral("size"), double(size)},
                       {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())},
                       {QStringLiteral("page"), QStringLiteral("https://velbo.app/download")}};
}

QByteArray feed(const QJsonArray &versions)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("versions"), versions}}).toJson();
}

void closeAllNotices()
{
    while (!Notice::open().isEmpty())
        Notice::close(Notice::open().first()->buttons().first());
}

} // namespace

Q_DECLARE_METATYPE(UpdateFramework::Cycle)

class TestUpdates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    // The feed
    void parse_data();
    void parse();
    void compareVersions_data();
    void compareVersions();
    void newestIsStrictlyNewer();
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
    // The updater against a loopback feed
    void loopbackFeedUpToDateAndNewer();
    void installSwitchesLinkOnlyAfterVerification_data();
    void installSwitchesLinkOnlyAfterVerification();
    void otherInstallsGetTheDownloadPage();

private:
    struct Install
    {
        QString opt;
        QString running;
    };
    Install makeInstall(const QString &name);
    QByteArray makeArchive(const QString &version);

    QTemporaryDir m_dir;
    Keys m_keys;
};

void TestUpdates::initTestCase()
{
    L::overrideForTesting(false);
    QVERIFY(m_dir.isValid());
}

void TestUpdates::cleanup()
{
    closeAllNotices();
}

void TestUpdates::parse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("releases");
    QTest::addColumn<bool>("error");
    const QByteArray sig(64, 'x');
    const QUrl https(QStringLiteral("https://velbo.app/velbo-1.3.tar.gz"));
    QTest::newRow("one release") << feed({entry(QStringLiteral("1.3.0"), https, 10, sig)}) << 1 << false;
    QTest::newRow("loopback http archive") << feed({entry(QStringLiteral("1.3"), QUrl(QStringLiteral("http://127.0.0.1:8/a")), 10, sig)}) << 1 << false;
    QTest::newRow("plain http elsewhere") << feed({entry(QStringLiteral("1.3"), QUrl(QStringLiteral("http://velbo.app/a")), 10, sig)}) << 0 << false;
    QTest::newRow("short signature") << feed({entry(QStringLiteral("1.3"), https, 10, QByteArray(63, 'x'))}) << 0 << false;
    QTest::newRow("version not numeric") << feed({entry(QStringLiteral("1.3-beta"), https, 10, sig)}) << 0 << false;
    QTest::newRow("size zero") << feed({entry(QStringLiteral("1.3"), https, 0, sig)}) << 0 << false;
    QTest::newRow("bad entry beside good") << feed({entry(QStringLiteral("x"), https, 10, sig), entry(QStringLiteral("2.0"), https, 10, sig)}) << 1 << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << 0 << true;
    QTest::newRow("no versions") << QByteArray("{\"version\": []}") << 0 << true;
    QTest::newRow("array at the top") << QByteArray("[]") << 0 << true;
}

void TestUpdates::parse()
{
    QFETCH(QByteArray, json);
    const UpdateFeed::Parsed parsed = UpdateFeed::parse(json);
    QTEST(int(parsed.releases.size()), "releases");
    QTEST(!parsed.error.isEmpty(), "error");
}

void TestUpdates::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal") << QStringLiteral("1.2.0") << QStringLiteral("1.2") << 0;
    QTest::newRow("numeric, not text") << QStringLiteral("1.10") << QStringLiteral("1.9") << 1;
    QTest::newRow("older") << QStringLiteral("0.9.9") << QStringLiteral("1.0") << -1;
    QTest::newRow("patch") << QStringLiteral("1.2.1") << QStringLiteral("1.2") << 1;
}

void TestUpdates::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(UpdateFeed::compareVersions(a, b), "sign");
    QCOMPARE(UpdateFeed::compareVersions(b, a), -UpdateFeed::compareVersions(a, b));
}

void TestUpdates::newestIsStrictlyNewer()
{
    UpdateFeed::Release a, b, c;
    a.version = QStringLiteral("1.2");
    b.version = QStringLiteral("1.4");
    c.version = QStringLiteral("1.3");
    QCOMPARE(UpdateFeed::newest({a, b, c}, QStringLiteral("1.2"))->version, QStringLiteral("1.4"));
    QVERIFY(!UpdateFeed::newest({a}, QStringLiteral("1.2")));
    QVERIFY(!UpdateFeed::newest({}, QStringLiteral("1.2")));
}

void TestUpdates::withoutUpdaterNothingHappens()
{
    Updates updates(nullptr, QStringLiteral("1.2"));
    int activations = 0;
    updates.activate = [&activations] { ++activations; };
    updates.check();
    QVERIFY(!updates.hasController());
    QCOMPARE(activations, 0);
    QVERIFY(Notice::open().isEmpty());
}

void TestUpdates::probeEndsInNoticeOrDialog_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("errorCode"); // 0: none
    QTest::addColumn<QString>("noticeTitle"); // empty: the dialog
    QTest::addColumn<QString>("noticeText");
    QTest::newRow("no update answer") << false << UpdateFramework::noUpdateFound << QStringLiteral("You're up to date")
                                      << QStringLiteral("Velbo 1.2 is the newest version.");
    QTest::newRow("no error, nothing found") << false << 0 << QStringLiteral("You're up to date")
                                             << QStringLiteral("Velbo 1.2 is the newest version.");
    QTest::newRow("network failure") << false << 1 << QStringLiteral("Couldn't check for updates")
                                     << QStringLiteral("Check your connection and try again.");
    QTest::newRow("found") << true << 0 << QString() << QString();
    QTest::newRow("found, then an error") << true << 1 << QString() << QString();
}

void TestUpdates::probeEndsInNoticeOrDialog()
{
    QFETCH(bool, found);
    QFETCH(int, errorCode);
    QFETCH(QString, noticeTitle);
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    updates.check();
    QCOMPARE(fw.probes, 1);
    QVERIFY(updates.watcher().asked);
    if (found)
        fw.onValidUpdateFound();
    std::optional<UpdateFramework::Error> error;
    if (errorCode)
        error = UpdateFramework::Error{UpdateFramework::errorDomain, errorCode, {}};
    fw.onCycleFinished(UpdateFramework::Cycle::probe, error);
    QVERIFY(!updates.watcher().asked);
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
    fw.session = true;
    updates.check();
    fw.session = false;
    fw.canCheck = false;
    updates.check();
    QCOMPARE(fw.probes, 0);
    QCOMPARE(fw.dialogs, 2);
    QVERIFY(!updates.watcher().asked);
}

void TestUpdates::otherCyclesShowNoNotice_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<UpdateFramework::Cycle>("cycle");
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
    fw.onCycleFinished(cycle, UpdateFramework::Error{UpdateFramework::errorDomain, 1, {}});
    QVERIFY(Notice::open().isEmpty());
    QCOMPARE(fw.dialogs, 0);
    QCOMPARE(updates.watcher().found, asked);
}

void TestUpdates::dialogWaitsForTheSessionAtMostFiftyTimes()
{
    auto owned = std::make_unique<FakeFramework>();
    FakeFramework &fw = *owned;
    Updates updates(std::move(owned), QStringLiteral("1.2"));
    QList<std::function<void()>> pending;
    QList<std::chrono::milliseconds> delays;
    updates.schedule = [&](std::chrono::milliseconds delay, QObject *, std::function<void()> job) {
        delays << delay;
        pending << std::move(job);
    };
    updates.check();
    fw.onValidUpdateFound();
    fw.session = true; // the probe's session lingers
    fw.onCycleFinished(UpdateFramework::Cycle::probe, std::nullopt);
    int retries = 0;
    while (!pending.isEmpty()) {
        QCOMPARE(fw.dialogs, 0);
        pending.takeFirst()();
        ++retries;
    }
    QCOMPARE(retries, 50);
    QCOMPARE(fw.dialogs, 1);
    QVERIFY(std::all_of(delays.begin(), delays.end(), [](auto d) { return d == std::chrono::milliseconds(100); }));

    // A session that ends early shows the dialog on the next try.
    fw.dialogs = 0;
    fw.session = false;
    updates.check();
    fw.session = true;
    fw.onValidUpdateFound();
    fw.onCycleFinished(UpdateFramework::Cycle::probe, std::nullopt);
    QCOMPARE(pending.size(), 1);
    fw.session = false;
    pending.takeFirst()();
    QVERIFY(pending.isEmpty());
    QCOMPARE(fw.dialogs, 1);
}

void TestUpdates::emptyVersionKeepsBothBlanks()
{
    QCOMPARE(Updates::upToDateText(QString()), QStringLiteral("Velbo  is the newest version."));
}

void TestUpdates::noticesCloseOneAtATime()
{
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
}

TestUpdates::Install TestUpdates::makeInstall(const QString &name)
{
    Install install;
    install.opt = m_dir.filePath(name + QStringLiteral("/opt"));
    install.running = install.opt + QStringLiteral("/velbo-1.2");
    writeFile(install.running + QStringLiteral("/VELBO-RELEASE"), "1.2");
    writeFile(install.running + QStringLiteral("/bin/velbo"), "program 1.2");
    ReleaseFolder::switchCurrent(install.opt, QStringLiteral("velbo-1.2"));
    return install;
}

QByteArray TestUpdates::makeArchive(const QString &version)
{
    const QString stage = m_dir.filePath(QStringLiteral("stage-") + version);
    const QString folder = stage + QStringLiteral("/velbo-") + version;
    writeFile(folder + QStringLiteral("/VELBO-RELEASE"), version.toUtf8());
    writeFile(folder + QStringLiteral("/bin/velbo"), "program " + version.toUtf8());
    const QString archive = stage + QStringLiteral(".tar.gz");
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), stage,
                                      QStringLiteral("velbo-") + version});
    if (!tar.waitForFinished() || tar.exitCode() != 0)
        return {};
    return readFile(archive);
}

void TestUpdates::loopbackFeedUpToDateAndNewer()
{
    LoopbackHttp http;
    QVERIFY(http.listen());
    QNetworkAccessManager network;
    ReleaseUpdater::Config config;
    config.feed = http.url(QStringLiteral("/feed.json"));
    config.publicKey = m_keys.publicKey;
    config.currentVersion = QStringLiteral("1.2");
    config.network = &network;
    auto owned = std::make_unique<ReleaseUpdater>(config);
    ReleaseUpdater &updater = *owned;
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    Updates updates(std::move(owned), QStringLiteral("1.2"));

    // Up to date: the same version only.
    const QByteArray archive = "not really an archive";
    http.answers["/feed.json"] = {200, feed({entry(QStringLiteral("1.2"), http.url(QStringLiteral("/a")), archive.size(),
                                                   m_keys.sign(archive))})};
    updates.check();
    QVERIFY(updater.sessionInProgress());
    QTRY_COMPARE(Notice::open().size(), 1);
    QCOMPARE(Notice::open().first()->informativeText(), QStringLiteral("Velbo 1.2 is the newest version."));
    QVERIFY(offers.isEmpty());

    // A server error is a failed check.
    http.answers["/feed.json"] = {500, "oops"};
    updates.check();
    QTRY_COMPARE(Notice::open().size(), 2);
    QCOMPARE(Notice::open().last()->text(), QStringLiteral("Couldn't check for updates"));

    // Newer: the updater's dialog with the release, no notice.
    http.answers["/feed.json"] = {200, feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/a")), archive.size(),
                                                   m_keys.sign(archive))})};
    updates.check();
    QTRY_COMPARE(offers.size(), 1);
    QCOMPARE(offers.first().release->version, QStringLiteral("1.3"));
    QVERIFY(!offers.first().error);
    QCOMPARE(Notice::open().size(), 2);
}

void TestUpdates::installSwitchesLinkOnlyAfterVerification_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("sound") << QString();
    QTest::newRow("bad signature") << QStringLiteral("signature");
    QTest::newRow("signed by another key") << QStringLiteral("key");
    QTest::newRow("truncated") << QStringLiteral("truncated");
    QTest::newRow("longer than announced") << QStringLiteral("longer");
    QTest::newRow("signed, but no release inside") << QStringLiteral("empty");
}

void TestUpdates::installSwitchesLinkOnlyAfterVerification()
{
    QFETCH(QString, fault);
    const Install install = makeInstall(QStringLiteral("install-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QByteArray archive = fault == QLatin1String("empty") ? QByteArray("plain bytes") : makeArchive(QStringLiteral("1.3"));
    QVERIFY(!archive.isEmpty());
    QByteArray signature = m_keys.sign(archive);
    if (fault == QLatin1String("signature"))
        signature[5] = char(signature[5] ^ 1);
    if (fault == QLatin1String("key"))
        signature = Keys().sign(archive);

    LoopbackHttp http;
    QVERIFY(http.listen());
    LoopbackHttp::Answer answer{200, archive, -1};
    if (fault == QLatin1String("truncated"))
        answer = {200, archive.left(archive.size() / 2), archive.size()};
    if (fault == QLatin1String("longer"))
        answer = {200, archive + QByteArray(4096, 'x'), -1};
    http.answers["/velbo-1.3.tar.gz"] = answer;

    QNetworkAccessManager network;
    ReleaseUpdater::Config config;
    config.feed = http.url(QStringLiteral("/feed.json"));
    config.publicKey = m_keys.publicKey;
    config.currentVersion = QStringLiteral("1.2");
    config.network = &network;
    config.runningRelease = install.running;
    config.programInRelease = QStringLiteral("bin/velbo");
    QStringList launched;
    int quits = 0;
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
    updater.install(release);
    QTRY_VERIFY(!updater.sessionInProgress());

    const QString current = install.opt + QStringLiteral("/current");
    if (fault.isEmpty()) {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(QFileInfo(current).symLinkTarget(), install.opt + QStringLiteral("/velbo-1.3"));
        QCOMPARE(readFile(current + QStringLiteral("/bin/velbo")), QByteArray("program 1.3"));
        QCOMPARE(launched, QStringList{current + QStringLiteral("/bin/velbo")});
        QCOMPARE(quits, 1);
    } else {
        QCOMPARE(failures.size(), 1);
        QCOMPARE(QFileInfo(current).symLinkTarget(), install.running);
        QVERIFY(!QFileInfo::exists(install.opt + QStringLiteral("/velbo-1.3")));
        QVERIFY(launched.isEmpty());
        QCOMPARE(quits, 0);
    }
    // Nothing temporary is left beside the versions.
    const QStringList entries = QDir(install.opt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(std::none_of(entries.begin(), entries.end(), [](const QString &e) { return e.startsWith(u'.'); }),
             qPrintable(entries.join(u' ')));
}

void TestUpdates::otherInstallsGetTheDownloadPage()
{
    // A release folder without the "current" link beside it is no per-user install.
    const QString loose = m_dir.filePath(QStringLiteral("loose/velbo-1.2"));
    writeFile(loose + QStringLiteral("/VELBO-RELEASE"), "1.2");
    QVERIFY(!ReleaseUpdater::perUserInstall(loose));
    const Install install = makeInstall(QStringLiteral("peruser"));
    QCOMPARE(ReleaseUpdater::perUserInstall(install.running), std::optional(install.opt));

    LoopbackHttp http;
    QVERIFY(http.listen());
    QNetworkAccessManager network;
    ReleaseUpdater::Config config;
    config.feed = http.url(QStringLiteral("/feed.json"));
    config.publicKey = m_keys.publicKey;
    config.currentVersion = QStringLiteral("1.2");
    config.network = &network;
    config.runningRelease = loose;
    ReleaseUpdater updater(config);
    QList<ReleaseUpdater::Offer> offers;
    updater.showDialog = [&offers](const ReleaseUpdater::Offer &offer) { offers << offer; };
    http.answers["/feed.json"] = {200, feed({entry(QStringLiteral("1.3"), http.url(QStringLiteral("/a")), 10,
                                                   QByteArray(64, 'x'))})};
    updater.checkForUpdates();
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(!offers.first().installable);
    QCOMPARE(offers.first().release->page, QUrl(QStringLiteral("https://velbo.app/download")));
}

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
