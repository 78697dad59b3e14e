/*
 * Checks the way of a release from a download or removable media to the applications folder:
 * whether a move is offered, the copy, the current link, the relaunch and the Trash. Most tests
 * run the real file operations on small made-up releases, while withTrash swaps the Trash for a
 * recording fake and MoveRig also records launches and quits, so no program is started or ended.
 * The homeTrash tests use the real Trash code instead, with the environment pointed at temporary
 * folders and put back before the results are checked.
 */
#include "AppLocation.h"
#include "FolderEntries.h"
#include "HomeTrash.h"
#include "L.h"
#include "MoveOffer.h"
#include "ReleaseFolder.h"
#include "ReleaseMove.h"
#include "SafeFile.h"
#include "TestFiles.h"
#include "TypedKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>

using AppLocation::Misplaced;
// Lets the optional serve as a column type in the test data.
Q_DECLARE_METATYPE(std::optional<AppLocation::Misplaced>)

namespace {

// A release folder: the marker and the program below bin/.
QString makeRelease(const QString &folder, const QByteArray &version)
{
    TestFiles::write(folder + QStringLiteral("/VELBO-RELEASE"), version);
    // The content names the version, so reading the file tells which release lies there: version
    // "2.0" gives "program 2.0".
    TestFiles::write(folder + QStringLiteral("/bin/velbo"), "program " + version);
    return folder;
}

// The Trash as a list of what was sent to it; refuses when told to.
struct FakeTrash
{
    // Paths as they were sent, in order; a refused one is not noted.
    QStringList trashed;
    bool refuse = false;
};

// The real file operations with only the Trash replaced. The lambda keeps a reference, so the
// FakeTrash must outlive the returned ReleaseMove.
ReleaseMove withTrash(FakeTrash &trash)
{
    ReleaseMove move = ReleaseMove::system();
    move.moveToTrash = [&trash](const QString &path) {
        if (trash.refuse)
            return false;
        trash.trashed << path;
        // The folder has to vanish as it would into a real Trash, or the checks of what remains in
        // the install folder would find it.
        QDir(path).removeRecursively();
        return true;
    };
    return move;
}

} // namespace

// A home folder whose name is not UTF-8, below a temporary folder of its own:
// made and removed by its bytes, as Qt cannot name it.
struct ByteHome
{
    // The bytes ED A0 80 would encode a surrogate, which UTF-8 forbids. The literal is split
    // before the "a" because that is a hex digit too and would be read as part of the escape.
    ByteHome()
        : path(std::filesystem::path(QFile::encodeName(homes.path()).toStdString())
               / "ev\xed\xa0\x80"
                 "a")
    {
        std::filesystem::create_directories(path);
    }
    ~ByteHome() { removeTree(QByteArray::fromStdString(path.string())); }
    // A copy would remove the same folder a second time.
    ByteHome(const ByteHome &) = delete;
    ByteHome &operator=(const ByteHome &) = delete;

    // Declared before path, which is built from it: members are initialised in this order. It is
    // also destroyed last, after the destructor has removed the folder inside it.
    QTemporaryDir homes;
    std::filesystem::path path;
};

class TestRelocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void misplaced_data();
    void misplaced();
    void offerTextNamesTheReason();
    void applicationsFolder_data();
    void applicationsFolder();
    void releaseFolderFoundAboveTheProgram();
    void installsIntoEmptyFolder();
    void replacesExistingCopyOnlyAfterTheCopy();
    void failingCopyLeavesOldCopyInPlace();
    void trashRefusalKeepsNewCopy();
    void refusesToCopyIntoItself();
    void currentLinkSwitches();
    void moveNowInstallsRelaunchesAndTrashesDownload();
    void moveKeepsTheFolderNameBytes();
    void failedMoveShowsFailureThenDeclinesOnce();
    void declineRunsOnce();
    void acceptMoveMovesWithoutAClick();
    void offerClosedEachWay_data();
    void offerClosedEachWay();
    void homeTrash_data();
    void homeTrash();
    void homeTrashRefusalMovesNothing();
    void homeTrashBelowAHomeNamedInOtherBytesThanUtf8();
    void installFolderBelowAHomeNamedInOtherBytesThanUtf8();

private:
    // Shared by the tests, which each work below a name of their own in it ("fresh", "replace",
    // "fail"), so none finds another's files.
    QTemporaryDir m_dir;
};

void TestRelocation::initTestCase()
{
    // Fixes the language to English, since later tests compare texts word for word.
    L::overrideForTesting(false);
    QVERIFY(m_dir.isValid());
}

void TestRelocation::misplaced_data()
{
    QTest::addColumn<QString>("release"); // empty: no release folder
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("downloads");
    QTest::addColumn<std::optional<Misplaced>>("expected");
    const QString dl = QStringLiteral("/home/eva/Downloads");
    const std::optional<Misplaced> none;
    // Removable media give the value diskImage, whichever of the two mount places they are in.
    QTest::newRow("removable media") << QStringLiteral("/media/eva/USB/velbo-1.2") << false << dl
                                     << std::optional(Misplaced::diskImage);
    QTest::newRow("udisks media") << QStringLiteral("/run/media/eva/USB/velbo-1.2") << false << dl
                                  << std::optional(Misplaced::diskImage);
    QTest::newRow("download folder") << dl + QStringLiteral("/velbo-1.2") << false << dl
                                     << std::optional(Misplaced::downloads);
    QTest::newRow("deep in downloads") << dl + QStringLiteral("/x/velbo-1.2") << false << dl
                                       << std::optional(Misplaced::downloads);
    QTest::newRow("localised download folder")
        << QStringLiteral("/home/eva/Stažené/velbo") << false << QStringLiteral("/home/eva/Stažené")
        << std::optional(Misplaced::downloads);
    // A match must end at a path separator: "/home/eva/Downloads-old" begins with
    // "/home/eva/Downloads" but is not below it. The next row checks the same for "/media".
    QTest::newRow("name that only starts like downloads")
        << QStringLiteral("/home/eva/Downloads-old/velbo") << false << dl << none;
    QTest::newRow("name that only starts like media") << QStringLiteral("/mediastore/velbo") << false << dl << none;
    QTest::newRow("per-user install") << QStringLiteral("/home/eva/.local/opt/velbo/velbo-1.2") << false << dl << none;
    // A bare build gets no offer, even in places where a release folder would get one.
    QTest::newRow("bare build in downloads") << dl + QStringLiteral("/velbo/build") << true << dl << none;
    QTest::newRow("bare build on media") << QStringLiteral("/media/eva/USB/build") << true << dl << none;
    QTest::newRow("installed copy") << QString() << false << dl << none;
    // An empty download folder must match nothing, although every path begins with an empty
    // string.
    QTest::newRow("no download folder") << QStringLiteral("/home/eva/velbo-1.2") << false << QString() << none;
}

void TestRelocation::misplaced()
{
    QFETCH(QString, release);
    QFETCH(bool, bare);
    QFETCH(QString, downloads);
    AppLocation::Where where;
    // An empty cell leaves the field as constructed instead of setting it to an empty path.
    if (!release.isEmpty())
        where.releaseFolder = release;
    where.bareBuild = bare;
    where.downloads = downloads;
    QTEST(AppLocation::misplaced(where), "expected");
}

void TestRelocation::offerTextNamesTheReason()
{
    QVERIFY(AppLocation::offerText(Misplaced::diskImage)
                .startsWith(QStringLiteral("Velbo is running from removable media. ")));
    QCOMPARE(AppLocation::offerText(Misplaced::downloads),
             QStringLiteral("Velbo is running from your Downloads folder. From the applications folder "
                            "(~/.local/opt/velbo) it can update itself and open at login."));
    // Sentence case, as every other button; Linux words in both languages.
    QCOMPARE(AppLocation::moveButton(), QStringLiteral("Move to the applications folder"));
    QCOMPARE(AppLocation::declineButton(), QStringLiteral("Not now"));
    L::overrideForTesting(true);
    QVERIFY(
        AppLocation::offerText(Misplaced::diskImage).startsWith(QStringLiteral("Velbo teď běží z výměnného média. ")));
    QCOMPARE(AppLocation::moveButton(), QStringLiteral("Přesunout do složky aplikací"));
    // The override outlasts this test, and later ones expect English texts again.
    L::overrideForTesting(false);
}

void TestRelocation::applicationsFolder_data()
{
    QTest::addColumn<QString>("asked"); // empty: none asked
    QTest::addColumn<QString>("folder");
    QTest::newRow("asked") << QStringLiteral("/tmp/apps") << QStringLiteral("/tmp/apps");
    QTest::newRow("absent") << QString() << QDir::homePath() + QStringLiteral("/.local/opt/velbo");
}

void TestRelocation::applicationsFolder()
{
    QFETCH(QString, asked);
    // The default is chosen by an absent value, so the empty cell is turned into nullopt and not
    // passed on as an empty path.
    QTEST(AppLocation::applicationsFolder(asked.isEmpty() ? std::nullopt : std::optional(asked)), "folder");
}

void TestRelocation::releaseFolderFoundAboveTheProgram()
{
    const QString release = makeRelease(m_dir.filePath(QStringLiteral("find/velbo-1.0")), "1.0");
    QCOMPARE(ReleaseFolder::containing(release + QStringLiteral("/bin")), std::optional(release));
    QCOMPARE(ReleaseFolder::containing(release), std::optional(release));
    // The search goes upwards only: this folder holds a release but is not inside one.
    QCOMPARE(ReleaseFolder::containing(m_dir.filePath(QStringLiteral("find"))), std::nullopt);
}

void TestRelocation::installsIntoEmptyFolder()
{
    const QString source = makeRelease(m_dir.filePath(QStringLiteral("fresh/src/velbo-2.0")), "2.0");
    FakeTrash trash;
    // The target folder does not exist yet, so install has to make it. The release goes below it
    // under its own folder name, here fresh/opt/velbo-2.0.
    const ReleaseMove::Result r = withTrash(trash).install(source, m_dir.filePath(QStringLiteral("fresh/opt")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(TestFiles::read(r.destination + QStringLiteral("/bin/velbo")), QByteArray("program 2.0"));
    // Nothing was replaced, and install leaves the source alone: sending the download to the Trash
    // is a step of MoveOffer.
    QVERIFY(trash.trashed.isEmpty());
    // Nothing temporary stays behind.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("fresh/opt")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("velbo-2.0")});
}

void TestRelocation::replacesExistingCopyOnlyAfterTheCopy()
{
    const QString opt = m_dir.filePath(QStringLiteral("replace/opt"));
    makeRelease(opt + QStringLiteral("/velbo-2.0"), "old");
    const QString source = makeRelease(m_dir.filePath(QStringLiteral("replace/src/velbo-2.0")), "new");
    FakeTrash trash;
    ReleaseMove move = withTrash(trash);
    // Taken by value before copyTree is replaced; a wrapper that called move.copyTree itself would
    // recurse without end.
    const auto copy = move.copyTree;
    // At the time of the copy the old copy is still in place.
    bool oldPresentDuringCopy = false;
    move.copyTree = [&](const QString &from, const QString &to, QString *error) {
        oldPresentDuringCopy = TestFiles::read(opt + QStringLiteral("/velbo-2.0/bin/velbo")) == "program old";
        return copy(from, to, error);
    };
    const ReleaseMove::Result r = move.install(source, opt);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(oldPresentDuringCopy);
    QCOMPARE(TestFiles::read(r.destination + QStringLiteral("/bin/velbo")), QByteArray("program new"));
    QCOMPARE(trash.trashed.size(), 1);
    // The old copy must have been set aside under another name first. Trashing the destination
    // itself would take the new copy away.
    QVERIFY(trash.trashed.first() != r.destination);
    // Hidden entries are listed too, so a temporary or set-aside folder left behind would show.
    QCOMPARE(QDir(opt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("velbo-2.0")});
}

void TestRelocation::failingCopyLeavesOldCopyInPlace()
{
    const QString opt = m_dir.filePath(QStringLiteral("fail/opt"));
    makeRelease(opt + QStringLiteral("/velbo-2.0"), "old");
    const QString source = makeRelease(m_dir.filePath(QStringLiteral("fail/src/velbo-2.0")), "new");
    FakeTrash trash;
    ReleaseMove move = withTrash(trash);
    // A disk that fills up half-way through.
    move.copyTree = [](const QString &, const QString &to, QString *error) {
        // Leaves half a tree in the folder it was given. That must not be the final place, or
        // "half" would overwrite "program old" there.
        TestFiles::write(to + QStringLiteral("/bin/velbo"), "half");
        *error = QStringLiteral("No space left on device");
        return false;
    };
    const ReleaseMove::Result r = move.install(source, opt);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("No space left on device"));
    QCOMPARE(TestFiles::read(opt + QStringLiteral("/velbo-2.0/bin/velbo")), QByteArray("program old"));
    QVERIFY(trash.trashed.isEmpty());
    // The half-written tree is gone again as well.
    QCOMPARE(QDir(opt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("velbo-2.0")});
}

void TestRelocation::trashRefusalKeepsNewCopy()
{
    const QString opt = m_dir.filePath(QStringLiteral("notrash/opt"));
    makeRelease(opt + QStringLiteral("/velbo-2.0"), "old");
    const QString source = makeRelease(m_dir.filePath(QStringLiteral("notrash/src/velbo-2.0")), "new");
    FakeTrash trash;
    trash.refuse = true;
    const ReleaseMove::Result r = withTrash(trash).install(source, opt);
    // The new copy is already in place when the Trash refuses, so the install still succeeds;
    // leftOver says where the old copy now lies.
    QVERIFY(r.ok);
    QCOMPARE(TestFiles::read(r.destination + QStringLiteral("/bin/velbo")), QByteArray("program new"));
    QCOMPARE(TestFiles::read(r.leftOver + QStringLiteral("/bin/velbo")), QByteArray("program old"));
}

void TestRelocation::refusesToCopyIntoItself()
{
    const QString source = makeRelease(m_dir.filePath(QStringLiteral("self/velbo-2.0")), "2.0");
    FakeTrash trash;
    // A target inside the source would have the copy run into its own output.
    QVERIFY(!withTrash(trash).install(source, source + QStringLiteral("/inner")).ok);
    // Here the destination would be self/velbo-2.0, the source itself, and replacing it would put
    // away the very release being installed.
    QVERIFY(!withTrash(trash).install(source, m_dir.filePath(QStringLiteral("self"))).ok);
    QCOMPARE(TestFiles::read(source + QStringLiteral("/bin/velbo")), QByteArray("program 2.0"));
}

void TestRelocation::currentLinkSwitches()
{
    const QString opt = m_dir.filePath(QStringLiteral("link/opt"));
    makeRelease(opt + QStringLiteral("/velbo-1.0"), "1.0");
    makeRelease(opt + QStringLiteral("/velbo-2.0"), "2.0");
    QVERIFY(ReleaseFolder::switchCurrent(opt, QStringLiteral("velbo-1.0")));
    // Reading through the link shows that it resolves, not merely that it exists.
    QCOMPARE(TestFiles::read(opt + QStringLiteral("/current/bin/velbo")), QByteArray("program 1.0"));
    QVERIFY(ReleaseFolder::switchCurrent(opt, QStringLiteral("velbo-2.0")));
    QCOMPARE(QFileInfo(opt + QStringLiteral("/current")).symLinkTarget(), opt + QStringLiteral("/velbo-2.0"));
    // The two releases and the link; a temporary link left over from switching would be a fourth
    // entry.
    QCOMPARE(QDir(opt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

namespace {

// A downloaded release 3.0 and a record of what MoveOffer does with it. The services capture the
// rig by pointer and reference, so it has to outlive the offer: tests declare it first.
struct MoveRig
{
    // The order matters: source is made from downloads during initialisation.
    QString downloads, source, opt;
    FakeTrash trash;
    QStringList launched;
    // Counted instead of carried out, as a real quit would end the test program.
    int quits = 0;
    QStringList askedToQuit;

    MoveRig(const QString &root)
        : downloads(root + QStringLiteral("/Downloads"))
        , source(makeRelease(downloads + QStringLiteral("/velbo-3.0"), "3.0"))
        , opt(root + QStringLiteral("/opt"))
    {
    }

    MoveOffer::Services services()
    {
        MoveOffer::Services s;
        s.where.releaseFolder = source;
        s.where.bareBuild = false;
        s.where.downloads = downloads;
        s.files = withTrash(trash);
        s.relauncher.launch = [this](const QString &program, const QStringList &) {
            launched << program;
            return true;
        };
        s.relauncher.quit = [this] { ++quits; };
        // The running program lies in the source folder; the relaunch must name its counterpart
        // below the destination.
        s.executable = source + QStringLiteral("/bin/velbo");
        s.quitInstanceAt = [this](const QString &folder) { askedToQuit << folder; };
        return s;
    }

    // Always asks for the rig's own folder, so that no move ends up in the user's
    // ~/.local/opt/velbo.
    MoveOffer::Asked asked(bool acceptMove = false) const { return {acceptMove, opt}; }
};

} // namespace

void TestRelocation::moveNowInstallsRelaunchesAndTrashesDownload()
{
    MoveRig rig(m_dir.filePath(QStringLiteral("flow")));
    MoveOffer offer(rig.asked(), rig.services());
    int declined = 0;
    offer.offerMove(Misplaced::downloads, [&declined] { ++declined; });
    QVERIFY(offer.offer());
    offer.moveNow();
    QVERIFY(!offer.offer());
    const QString destination = rig.opt + QStringLiteral("/velbo-3.0");
    // The quit request goes to the destination even though no copy was there before.
    QCOMPARE(rig.askedToQuit, QStringList{destination});
    QCOMPARE(TestFiles::read(rig.opt + QStringLiteral("/current/bin/velbo")), QByteArray("program 3.0"));
    // Only the download: there was no older copy to put away.
    QCOMPARE(rig.trash.trashed, QStringList{rig.source});
    // The launch names the versioned folder, not the current link.
    QCOMPARE(rig.launched, QStringList{destination + QStringLiteral("/bin/velbo")});
    QCOMPARE(rig.quits, 1);
    // An accepted offer must not run the callback for a declined one as well.
    QCOMPARE(declined, 0);
}

void TestRelocation::moveKeepsTheFolderNameBytes()
{
    // Two install folders whose names differ only in bytes that are no UTF-8,
    // as the command line hands them over: each move goes into its own.
    const QByteArray root = QFile::encodeName(m_dir.filePath(QStringLiteral("bytes")));
    // The bytes FF and FE never occur in UTF-8. A decoding that replaced them with one substitute
    // character would give both folders the same name and mix up the two moves.
    const QList<QByteArray> folders{root + "/apps\xff", root + "/apps\xfe"};
    // Removes the tree by its bytes, also when a check below returns early.
    const auto removeRoot = qScopeGuard([&root] { removeTree(root); });
    int n = 0;
    for (const QByteArray &folder : folders) {
        // Each round needs a fresh download, as the move trashes it. It lies beside root and not
        // in it, so the listing at the end holds the install folders alone.
        MoveRig rig(m_dir.filePath(QStringLiteral("bytes-source-%1").arg(n++)));
        // Decoded so that encodeName gives the same bytes back, which the check of the launched
        // path relies on.
        rig.opt = SafeFile::decodeName(folder);
        MoveOffer offer(rig.asked(), rig.services());
        offer.offerMove(Misplaced::downloads, [] {});
        offer.moveNow();
        QVERIFY(!offer.failure());
        struct stat st
        {};
        // stat follows links, so this passes only if current leads to a real program. The message
        // is in hex because the name may not be printable.
        QVERIFY2(::stat(folder + "/current/bin/velbo", &st) == 0, folder.toHex().constData());
        QCOMPARE(rig.launched.size(), 1);
        QCOMPARE(SafeFile::encodeName(rig.launched.first()), folder + "/velbo-3.0/bin/velbo");
    }
    // Nothing else beside them (Qt's own listing cannot spell these names).
    QList<QByteArray> expected = folders;
    // Strips the root and the slash: root + "/apps\xff" becomes "apps\xff".
    for (QByteArray &folder : expected)
        folder = folder.mid(root.size() + 1);
    // folders lists FF first; sorted by bytes, FE comes first.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(entriesOf(root), expected);
}

void TestRelocation::failedMoveShowsFailureThenDeclinesOnce()
{
    MoveRig rig(m_dir.filePath(QStringLiteral("flowfail")));
    MoveOffer::Services services = rig.services();
    // Replaced before the services are handed over, as the offer takes them for itself.
    services.files.copyTree = [](const QString &, const QString &, QString *error) {
        *error = QStringLiteral("Permission denied");
        return false;
    };
    MoveOffer offer(rig.asked(), std::move(services));
    int declined = 0;
    offer.offerMove(Misplaced::downloads, [&declined] { ++declined; });
    offer.moveNow();
    QVERIFY(offer.failure());
    QCOMPARE(offer.failure()->text(), QStringLiteral("Velbo couldn't be moved"));
    // The callback waits until the failure has been read and closed, so it has not run yet.
    QCOMPARE(declined, 0);
    // With a single button there is no choice left: the click below can only dismiss the failure.
    QCOMPARE(offer.failure()->buttons().size(), 1);
    offer.failure()->buttons().constFirst()->click();
    QCOMPARE(declined, 1);
    QVERIFY(rig.launched.isEmpty());
    QCOMPARE(rig.quits, 0);
    QVERIFY(rig.trash.trashed.isEmpty());
    QVERIFY(QFileInfo::exists(rig.source + QStringLiteral("/bin/velbo")));
}

void TestRelocation::declineRunsOnce()
{
    MoveRig rig(m_dir.filePath(QStringLiteral("decline")));
    MoveOffer offer(rig.asked(), rig.services());
    int declined = 0;
    offer.offerMove(Misplaced::diskImage, [&declined] { ++declined; });
    QVERIFY(offer.offer()->isVisible());
    QVERIFY(offer.offer()->informativeText().startsWith(QStringLiteral("Velbo is running from removable media.")));
    offer.decline();
    // The first call has closed the offer, so this one must find nothing to decline.
    offer.decline();
    QCOMPARE(declined, 1);
    QVERIFY(!offer.offer());
    QCOMPARE(rig.quits, 0);
}

void TestRelocation::acceptMoveMovesWithoutAClick()
{
    MoveRig rig(m_dir.filePath(QStringLiteral("accept")));
    MoveOffer offer(rig.asked(true), rig.services());
    offer.offerMove(Misplaced::downloads, [] {});
    // The offer is shown first and accepted by a timer, so nothing has moved when offerMove
    // returns.
    QCOMPARE(rig.quits, 0);
    // Waits up to five seconds by default, long enough for the two-second timer.
    QTRY_COMPARE(rig.quits, 1);
    QCOMPARE(rig.launched.size(), 1);

    // Declined before the two seconds are up: nothing moves.
    MoveRig declinedRig(m_dir.filePath(QStringLiteral("accept-declined")));
    MoveOffer declining(declinedRig.asked(true), declinedRig.services());
    int declined = 0;
    declining.offerMove(Misplaced::downloads, [&declined] { ++declined; });
    declining.decline();
    // A later offer's timer shows when the first one's has fired.
    MoveRig laterRig(m_dir.filePath(QStringLiteral("accept-later")));
    MoveOffer later(laterRig.asked(true), laterRig.services());
    later.offerMove(Misplaced::downloads, [] {});
    QTRY_COMPARE(laterRig.quits, 1);
    QCOMPARE(declinedRig.quits, 0);
    QVERIFY(declinedRig.launched.isEmpty());
    // The timer that ran out after the decline must not report it a second time either.
    QCOMPARE(declined, 1);
}

void TestRelocation::offerClosedEachWay_data()
{
    // One word names a way to close the box. Several words are typed input: the first says where
    // the focus goes ("keys" leaves it as it is), the others are the keys in order.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("declined");
    QTest::addColumn<int>("quits");
    QTest::newRow("Not now") << QStringLiteral("notNow") << 1 << 0;
    QTest::newRow("the window manager's close") << QStringLiteral("close") << 1 << 0;
    QTest::newRow("Escape") << QStringLiteral("escape") << 1 << 0;
    QTest::newRow("Move") << QStringLiteral("move") << 0 << 1;
    // Return presses the focused button; the move button only while no other has the focus.
    QTest::newRow("Return as it opens") << QStringLiteral("keys return") << 0 << 1;
    QTest::newRow("Return, the focus on Move") << QStringLiteral("focusMove return") << 0 << 1;
    QTest::newRow("Return, the focus on Not now") << QStringLiteral("focusNotNow return") << 1 << 0;
    QTest::newRow("keypad Enter, the focus on Not now") << QStringLiteral("focusNotNow enter") << 1 << 0;
    // One Tab leads to Not now and a second one to Move, so the same Return declines here and
    // moves in the next row.
    QTest::newRow("Tab, then Return") << QStringLiteral("keys tab return") << 1 << 0;
    QTest::newRow("Tab twice, then Return") << QStringLiteral("keys tab tab return") << 0 << 1;
}

void TestRelocation::offerClosedEachWay()
{
    QFETCH(QString, how);
    // Each row gets its own download, as the rows that move trash it.
    MoveRig rig(m_dir.filePath(QStringLiteral("closed-") + how));
    MoveOffer offer(rig.asked(), rig.services());
    int declined = 0;
    offer.offerMove(Misplaced::downloads, [&declined] { ++declined; });
    QMessageBox *box = offer.offer();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    const QList<QAbstractButton *> buttons = box->buttons();
    const auto button = [&buttons](const QString &text) {
        for (QAbstractButton *b : buttons)
            if (b->text() == text)
                return b;
        // The cast gives both returns the same type, without which the lambda's return type could
        // not be deduced.
        return static_cast<QAbstractButton *>(nullptr);
    };
    if (how == QLatin1String("notNow"))
        button(AppLocation::declineButton())->click();
    else if (how == QLatin1String("move"))
        button(AppLocation::moveButton())->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        QVERIFY(box->close()); // what the window manager's close button asks
    else {
        // The keys below are not addressed to the box, so it must be the active window before they
        // are typed.
        QVERIFY(QTest::qWaitForWindowActive(box));
        QStringList keys = how.split(u' ');
        // For "focusNotNow return" this takes off "focusNotNow" and leaves "return" to be typed.
        const QString first = keys.takeFirst();
        if (first == u"focusMove")
            button(AppLocation::moveButton())->setFocus(Qt::TabFocusReason);
        else if (first == u"focusNotNow")
            button(AppLocation::declineButton())->setFocus(Qt::TabFocusReason);
        typeKeys(keys);
    }
    // Waits instead of checking at once, since closing can need a turn of the event loop.
    QTRY_VERIFY(!offer.offer());
    // The two counts together show that one way out was taken and the other was not.
    QTEST(declined, "declined");
    QTEST(rig.quits, "quits");
}

void TestRelocation::homeTrash_data()
{
    QTest::addColumn<QString>("dataHome"); // relative to the test's home; empty: unset
    QTest::addColumn<QString>("trash");    // where the Trash must end up
    QTest::newRow("no .local/share at all") << QString() << QStringLiteral(".local/share/Trash");
    QTest::newRow("XDG_DATA_HOME not made yet") << QStringLiteral("data/home") << QStringLiteral("data/home/Trash");
    // The XDG base directory rules have relative paths ignored, so the default below HOME applies.
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << QStringLiteral("relative") << QStringLiteral(".local/share/Trash");
}

void TestRelocation::homeTrash()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, trash);
    QTemporaryDir home;
    QTemporaryDir work;
    // Both variables and the working folder belong to the whole process, so they are saved here
    // and put back after the moves.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString oldWorking = QDir::currentPath();
    qputenv("HOME", home.path().toUtf8());
    if (dataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else if (dataHome == QLatin1String("relative"))
        qputenv("XDG_DATA_HOME", "relative/data");
    else
        qputenv("XDG_DATA_HOME", (home.path() + u'/' + dataHome).toUtf8());
    // What a broken Trash would write into, the working folder, stays empty.
    QDir::setCurrent(work.path());

    // The space and the percent sign need escaping in the recorded path: the name is written as
    // velbo%203.0%25.
    const QString item = makeRelease(home.filePath(QStringLiteral("Downloads/velbo 3.0%")), "3.0");
    // The same name from another folder, so that the second move meets a name already taken.
    const QString again = makeRelease(home.filePath(QStringLiteral("elsewhere/velbo 3.0%")), "3.0");
    QString why;
    const bool first = HomeTrash::move(item, &why);
    const bool second = HomeTrash::move(again, &why);

    // Everything is put back before the first check, as a failed check returns at once and would
    // leave later tests in the temporary home.
    QDir::setCurrent(oldWorking);
    qputenv("HOME", oldHome);
    // A null value means the variable was unset, which is not the same as set but empty.
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);

    QVERIFY2(first && second, qPrintable(why));
    const QString folder = home.filePath(trash);
    // owner_all is mode 0700: neither the group nor others may look into the Trash.
    for (const QString &made : {folder, folder + QStringLiteral("/files"), folder + QStringLiteral("/info")})
        QCOMPARE(std::filesystem::status(made.toStdString()).permissions(), std::filesystem::perms::owner_all);
    QVERIFY(!QFileInfo::exists(item));
    QCOMPARE(TestFiles::read(folder + QStringLiteral("/files/velbo 3.0%/bin/velbo")), QByteArray("program 3.0"));
    // The second of the same name gets a name of its own.
    QCOMPARE(TestFiles::read(folder + QStringLiteral("/files/velbo 3.0%.2/bin/velbo")), QByteArray("program 3.0"));
    const QByteArray info = TestFiles::read(folder + QStringLiteral("/info/velbo 3.0%.trashinfo"));
    // The slash is left unescaped. The date itself is not compared, as it depends on when the test
    // runs.
    QVERIFY2(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(item, "/") + "\nDeletionDate="),
             info.constData());
    // The number is the same in files and info, as the two entries belong together by name.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/info/velbo 3.0%.2.trashinfo")));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

// The Trash is made below the home the environment names, byte for byte,
// and the place it records is the item's own.
void TestRelocation::homeTrashBelowAHomeNamedInOtherBytesThanUtf8()
{
    namespace fs = std::filesystem;
    const ByteHome byteHome;
    const fs::path &home = byteHome.path;
    QVERIFY(fs::is_directory(home));
    const QString item = makeRelease(m_dir.filePath(QStringLiteral("bytehome/velbo-3.0")), "3.0");
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // The raw bytes go into the environment; a trip through QString and toUtf8, as in homeTrash,
    // could not carry this name.
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // Unset, so that the place is derived from HOME and not from the user's own setting.
    qunsetenv("XDG_DATA_HOME");
    QString why;
    const bool moved = HomeTrash::move(item, &why);
    qputenv("HOME", oldHome);
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);

    QVERIFY2(moved, qPrintable(why));
    // std::filesystem keeps the bytes of a path as they are here, so it can look where Qt's file
    // classes cannot.
    QVERIFY(fs::is_regular_file(home / ".local/share/Trash/files/velbo-3.0/bin/velbo"));
    QVERIFY(fs::is_regular_file(home / ".local/share/Trash/info/velbo-3.0.trashinfo"));
    // Exactly one folder beside home's own place: a name decoded wrongly would have made a second
    // one next to it.
    QCOMPARE(std::distance(fs::directory_iterator(home.parent_path()), fs::directory_iterator()), std::ptrdiff_t(1));
}

// The per-user install folder is below the home the environment names, byte
// for byte: a move into it lands there, and nowhere beside it.
void TestRelocation::installFolderBelowAHomeNamedInOtherBytesThanUtf8()
{
    namespace fs = std::filesystem;
    const ByteHome byteHome;
    const fs::path &home = byteHome.path;
    QVERIFY(fs::is_directory(home));
    const QString source = makeRelease(m_dir.filePath(QStringLiteral("installhome/velbo-3.0")), "3.0");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // Asked while HOME still names the byte home, since the default is derived from it.
    const QString folder = AppLocation::applicationsFolder(std::nullopt);
    FakeTrash trash;
    const ReleaseMove::Result r = withTrash(trash).install(source, folder);
    qputenv("HOME", oldHome);

    // Encoding the folder must give back the bytes of HOME unchanged, with the fixed part
    // appended.
    QCOMPARE(SafeFile::encodeName(folder), QByteArray::fromStdString((home / ".local/opt/velbo").string()));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(fs::is_regular_file(home / ".local/opt/velbo/velbo-3.0/bin/velbo"));
    QCOMPARE(std::distance(fs::directory_iterator(home.parent_path()), fs::directory_iterator()), std::ptrdiff_t(1));
}

void TestRelocation::homeTrashRefusalMovesNothing()
{
    // A Trash that cannot be made (its place is a file): nothing moves,
    // nothing is written anywhere else.
    QTemporaryDir data;
    // With a file of this name in the way, no folder can be made at XDG_DATA_HOME/Trash.
    TestFiles::write(data.filePath(QStringLiteral("Trash")), "a file in the way");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString item = makeRelease(m_dir.filePath(QStringLiteral("refused/velbo-3.0")), "3.0");
    QString why;
    const bool moved = HomeTrash::move(item, &why);
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    QVERIFY(!moved);
    QVERIFY(!why.isEmpty());
    // The item is still whole, so the refusal came before any part of it was moved.
    QCOMPARE(TestFiles::read(item + QStringLiteral("/bin/velbo")), QByteArray("program 3.0"));
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Trash")});
}

// Makes a QApplication, without which the message boxes of MoveOffer could not be created.
QTEST_MAIN(TestRelocation)
#include "tst_relocation.moc"
