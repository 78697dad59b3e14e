// The one file writer: atomic over a regular file, a new path or what our
// own link leads to, through a device or FIFO (which must survive as what
// they are, a FIFO without a reader not waited for), refused over a folder,
// another user's link or a link to another user's file. Folders are made by
// the same rules, and a path in a failure's line never splits it.
// tst_outputfiles runs every tool against the same kinds.
#include "MissingTool.h"
#include "SafeFile.h"
#include "SafePng.h"
#include "TestFiles.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks at the path itself without following a link, so a link put in the FIFO's place does not
// count. A path that cannot be looked at gives false.
bool isFifo(const QString &path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// Lets a Kind be a column of test data, as in kindsAreTold.
Q_DECLARE_METATYPE(SafeFile::Kind)

class TestSafeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder is shared by the tests and not emptied between them, so each needs names of its
    // own. A test that starts from a missing file relies on that.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void regularFiles_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file yet
        QTest::newRow("new path") << QByteArray();
        // 24 bytes, against the 3 of the new content: writing over them in place without cutting
        // the file would leave a tail that the comparison finds.
        QTest::newRow("over a file") << QByteArray("an older, longer picture");
    }

    void regularFiles()
    {
        QFETCH(QByteArray, before);
        // The row's tag is the file name as well, which keeps the two rows apart: "new path" is a
        // name nothing has been written to.
        const QString target = path(QTest::currentDataTag());
        if (!before.isEmpty()) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        QVERIFY(SafeFile::write(target, "PNG"));
        QCOMPARE(TestFiles::read(target), QByteArray("PNG"));
        QVERIFY(QFileInfo(target).isFile());
    }

    void linkKeepsPointingAtItsTarget()
    {
        const QString target = path("target.png");
        const QString link = path("link.png");
        // Opening the temporary QFile for writing creates an empty file, closed again at the end
        // of the statement.
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, link));
        QVERIFY(SafeFile::write(link, "new"));
        // A rename onto the link's own path would leave a regular file here and the target empty;
        // both are checked.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(target), QByteArray("new"));
    }

    void fifoIsWrittenNotReplaced()
    {
        const QString fifo = path("pipe");
        // Open to its owner alone, which is enough as the test is both the reader and the writer.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A reader first, so that opening the writing end does not block.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        QVERIFY(SafeFile::write(fifo, "snapshot"));
        char buffer[32] = {};
        // The reader has been open all along, so the 8 bytes stay in the pipe after the writer is
        // done. The reading end does not block: if nothing had been written, the test would fail
        // here and not hang.
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QCOMPARE(QByteArray(buffer, int(got)), QByteArray("snapshot"));
        // The reader alone would not show a replaced path, so the path is looked at again.
        QVERIFY(isFifo(fifo));
    }

    void deviceIsWrittenInPlace()
    {
        // Replacing it would take a rename in /dev; writing it takes nothing.
        QVERIFY(SafeFile::write(QStringLiteral("/dev/null"), "snapshot"));
        struct stat st
        {};
        QCOMPARE(::stat("/dev/null", &st), 0);
        // Still a character device; a regular file would stand here if the write had renamed one
        // into place.
        QVERIFY(S_ISCHR(st.st_mode));
    }

    void folderIsRefused()
    {
        const QString folder = path("folder");
        QVERIFY(QDir().mkpath(folder));
        // The expected warning has to be announced before the call that prints it, and the test
        // fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not write .*folder: it is a folder")));
        QVERIFY(!SafeFile::write(folder, "PNG"));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void fifoWithoutReaderIsNotWaitedFor()
    {
        const QString fifo = path("lonely");
        // Nothing opens the reading end in this test. A plain blocking open for writing would wait
        // here for good.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not write .*lonely: no reader")));
        QVERIFY(!SafeFile::write(fifo, "snapshot"));
        QVERIFY(isFifo(fifo));
    }

    void linkOfAnotherUserIsNotFollowed()
    {
        VELBO_REQUIRE_ROOT("giving a link to another user takes root");
        const QString target = path("victim");
        const QString link = path("planted");
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, link));
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // target, which is the case of the next test.
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        // inspect tells the refusal by itself, before any write is tried; the write below must
        // come to the same answer.
        QCOMPARE(SafeFile::inspect(link).kind, SafeFile::Kind::refused);
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("could not write .*planted: it is a link owned by another user")));
        QVERIFY(!SafeFile::write(link, "new"));
        // The target was created empty, so empty content means that nothing was written through
        // the link.
        QCOMPARE(TestFiles::read(target), QByteArray());
    }

    void ourLinkToAnotherUsersFileIsRefused()
    {
        // Root's own link (one root may follow) to a file of nobody's:
        // replacing it would make root its owner.
        VELBO_REQUIRE_ROOT("a file of another user's takes root to make");
        const QString target = path("nobodys");
        const QString link = path("roots link");
        QVERIFY(TestFiles::write(target, "nobody's notes"));
        // Done after the content is written and on the target's own path; the link made next stays
        // root's, so only the target's owner can be the reason for the refusal.
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        QVERIFY(QFile::link(target, link));
        QCOMPARE(SafeFile::inspect(link).kind, SafeFile::Kind::refused);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "could not write .*roots link: it is a link to a file owned by another user")));
        QVERIFY(!SafeFile::write(link, "new"));
        QCOMPARE(TestFiles::read(target), QByteArray("nobody's notes"));
        struct stat st
        {};
        // Follows no link here, as the target is named directly. Both the content and the owner
        // are checked, since a replacement with the same bytes would show only in the owner.
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(65534));
        // A file of nobody's named directly is the caller's choice, as before.
        QVERIFY(SafeFile::inspect(target).kind == SafeFile::Kind::regular);
    }

    void pathsNeverSplitALine_data()
    {
        // A path without control characters is shown as it is, even with spaces or quotes in it.
        // One control character puts the whole path in quotes, with escapes inside.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("/tmp/Stažené/board.png") << QStringLiteral("/tmp/Stažené/board.png");
        QTest::newRow("spaces and quotes")
            << QStringLiteral("/tmp/my \"board\".png") << QStringLiteral("/tmp/my \"board\".png");
        QTest::newRow("newline") << QStringLiteral("/tmp/a\nb.png") << QStringLiteral("\"/tmp/a\\nb.png\"");
        // Once the path is quoted, its own quotes and backslashes are escaped too, or they could
        // be taken for the closing quote or for an escape: tab, quote and backslash become \t, \"
        // and \\.
        QTest::newRow("tab, quote and backslash")
            << QStringLiteral("/tmp/\t\"\\.png") << QStringLiteral("\"/tmp/\\t\\\"\\\\.png\"");
        // A control character with no short escape is written as \x and two hex digits; the "[2J"
        // after it is plain text and stays.
        QTest::newRow("escape character")
            << QStringLiteral("/tmp/\x1b[2J.png") << QStringLiteral("\"/tmp/\\x1b[2J.png\"");
        // C1 controls: a terminal takes U+009B for ESC [.
        QTest::newRow("control sequence introducer")
            << (QStringLiteral("/tmp/") + QChar(0x9b) + QStringLiteral("2J.png"))
            << QStringLiteral("\"/tmp/\\x9b2J.png\"");
        // Covers 0x7f, which lies just above the printable ASCII characters, and U+0085, a line
        // break outside ASCII.
        QTest::newRow("delete and next line") << (QStringLiteral("a") + QChar(0x7f) + QChar(0x85) + QStringLiteral("b"))
                                              << QStringLiteral("\"a\\x7f\\x85b\"");
        // U+00A0 is the first character after the C1 controls, which end at U+009F, so this row
        // pins the upper edge of what is escaped.
        QTest::newRow("no-break space stays") << (QStringLiteral("a") + QChar(0xa0) + QStringLiteral("b"))
                                              << (QStringLiteral("a") + QChar(0xa0) + QStringLiteral("b"));
    }

    // A name's bytes come back whole, a byte-order mark among them: two
    // names must never meet in one file.
    void namesKeepEveryByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The byte-order mark in UTF-8. A decoder that takes it for a sign of the encoding and
        // drops it would turn this mark followed by "b.png" into plain "b.png".
        const QByteArray mark("\xef\xbb\xbf");
        QTest::newRow("mark at the start") << mark + "b.png";
        // The mark is not at the start of the name here, but it is at the start of what follows
        // the bad byte, where a decoder that begins afresh could drop it.
        QTest::newRow("mark after a byte that is no UTF-8") << "a\xff" + mark + "c.png";
        QTest::newRow("mark alone") << mark;
        QTest::newRow("mark in the middle") << "a" + mark + "b";
        // The first two of the mark's three bytes and then a letter: an unfinished sequence, which
        // has to come back as it was.
        QTest::newRow("broken mark") << mark.left(2) + "b";
        QTest::newRow("UTF-8") << QStringLiteral("Staženě").toUtf8();
    }

    void namesKeepEveryByte()
    {
        QFETCH(QByteArray, bytes);
        // Goes from bytes to a QString and back. A decoder that put U+FFFD in place of bad bytes
        // would fail, as the original bytes could not be told from it.
        QCOMPARE(SafeFile::encodeName(SafeFile::decodeName(bytes)), bytes);
    }

    void pathsNeverSplitALine()
    {
        QFETCH(QString, path);
        // Compares with the "shown" column of the current row.
        QTEST(SafeFile::shown(path), "shown");
    }

    void aMarkedNameIsWrittenAsItsBytes()
    {
        // "\xEF\xBB\xBFb.png" is another file than "b.png".
        const QByteArray marked = QFile::encodeName(m_dir.path()) + "/\xef\xbb\xbf" + "b.png";
        // The path goes in as a decoded QString, as a caller would hold it, so this covers the
        // decoding and the writer's encoding together.
        QVERIFY(SafeFile::write(SafeFile::decodeName(marked), "marked"));
        struct stat st
        {};
        // Asks the system with the raw bytes, so that no conversion of names can hide where the
        // file landed.
        QCOMPARE(::stat(marked.constData(), &st), 0);
        // No other test may leave a "b.png" in the shared folder, or this check fails.
        QVERIFY(::stat(QFile::encodeName(m_dir.filePath(QStringLiteral("b.png"))).constData(), &st) != 0);
    }

    void failureOfAPathWithANewlineIsOneLine()
    {
        const QString folder = path("line\nbreak");
        QVERIFY(QDir().mkpath(folder));
        // Anchored at both ends, so the warning has to be this one line and nothing else. The four
        // backslashes stand for one in the message: the path shows a backslash and an n where its
        // newline was.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^could not write \".*line\\\\nbreak\": it is a folder$")));
        QVERIFY(!SafeFile::write(folder, "PNG"));
    }

    void foldersAreMadeOrTold_data()
    {
        // Names what stands at the path before the call; the test builds it from this word.
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("reason"); // empty: the folder is made
        QTest::newRow("nothing") << QStringLiteral("nothing") << QString();
        QTest::newRow("a folder") << QStringLiteral("folder") << QString();
        QTest::newRow("our link to a folder") << QStringLiteral("link") << QString();
        // The link leads to a folder that does not exist, inside another that does not exist
        // either; both have to be made behind it.
        QTest::newRow("our dangling link") << QStringLiteral("dangling") << QString();
        QTest::newRow("a file") << QStringLiteral("file") << QStringLiteral("it is a file");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("it is a FIFO");
        // The system's own message for ENOTDIR, unlike the other reasons here: the obstacle is a
        // parent of the path, not the path itself.
        QTest::newRow("a file on the way") << QStringLiteral("file on the way") << QStringLiteral("Not a directory");
        QTest::newRow("another user's link")
            << QStringLiteral("foreign link") << QStringLiteral("it is a link owned by another user");
    }

    void foldersAreMadeOrTold()
    {
        QFETCH(QString, there);
        QFETCH(QString, reason);
        // A folder for each row, so that "out" is free every time.
        QTemporaryDir dir;
        QString folder = dir.filePath(QStringLiteral("out"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        // Taken before "file on the way" changes the path, so it is the name of "out" itself,
        // which the FIFO and the foreign link need.
        const QByteArray name = QFile::encodeName(folder);
        // Exactly one branch runs, and none for "nothing". In the last one, exchange returns the
        // old path for the file to be written at and leaves the folder as "out/a/b", so that a
        // file stands where a parent folder is needed.
        if (there == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(folder));
        else if (there == QLatin1String("link") || there == QLatin1String("foreign link"))
            QVERIFY(QDir().mkpath(elsewhere) && QFile::link(elsewhere, folder));
        else if (there == QLatin1String("dangling"))
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/deeper"), folder));
        else if (there == QLatin1String("file"))
            QVERIFY(TestFiles::write(folder, "notes"));
        else if (there == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (there == QLatin1String("file on the way"))
            QVERIFY(TestFiles::write(std::exchange(folder, folder + QStringLiteral("/a/b")), "notes"));
        // Kept apart from the chain, so that root is required for this row alone and the others
        // run for any user.
        if (there == QLatin1String("foreign link")) {
            VELBO_REQUIRE_ROOT("giving a link to another user takes root");
            QCOMPARE(::lchown(name.constData(), 65534, 65534), 0);
        }

        QString why;
        QCOMPARE(SafeFile::makeFolder(folder, &why), reason.isEmpty());
        // Every string contains the empty one, so this checks only the rows that expect a refusal.
        QVERIFY2(why.contains(reason), qPrintable(why));
        if (reason.isEmpty()) {
            // isDir follows links, so it holds for a folder and for a link to one alike.
            QVERIFY(QFileInfo(folder).isDir());
            // Links stay links; what they lead to is the folder.
            if (there == QLatin1String("link"))
                QVERIFY(QFileInfo(folder).isSymLink());
            // Looks at the link's target directly: the folder was made where the link points.
            if (there == QLatin1String("dangling"))
                QVERIFY(QFileInfo(elsewhere + QStringLiteral("/deeper")).isDir());
        }
        // The refusal must leave the file's content alone.
        if (there == QLatin1String("file"))
            QCOMPARE(TestFiles::read(folder), QByteArray("notes"));
        // Nothing may have been made behind the other user's link.
        if (there == QLatin1String("foreign link"))
            QVERIFY(QDir(elsewhere).isEmpty());
    }

    void kindsAreTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SafeFile::Kind>("kind");
        QTest::newRow("new path") << QStringLiteral("none") << SafeFile::Kind::newPath;
        QTest::newRow("file") << QStringLiteral("file") << SafeFile::Kind::regular;
        QTest::newRow("our link to a file") << QStringLiteral("link") << SafeFile::Kind::regular;
        QTest::newRow("our dangling link") << QStringLiteral("dangling") << SafeFile::Kind::newPath;
        QTest::newRow("folder") << QStringLiteral("dir") << SafeFile::Kind::folder;
        QTest::newRow("device") << QStringLiteral("/dev/null") << SafeFile::Kind::special;
        // What this leads to depends on how the test is started: a terminal or a pipe is special,
        // a regular file is not.
        QTest::newRow("standard output") << QStringLiteral("/dev/stdout") << SafeFile::Kind::special;
        QTest::newRow("socket") << QStringLiteral("socket") << SafeFile::Kind::special;
    }

    void kindsAreTold()
    {
        QFETCH(QString, name);
        QFETCH(SafeFile::Kind, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("file"));
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        // Made to a path that is never created, so it dangles; the write would create the file
        // there, hence newPath and not a kind for links.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("dangling"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dir"))));
        // A named local, so that it lives until the end of the test and is still there when the
        // path is inspected.
        const TestFiles::Socket socket(dir.filePath(QStringLiteral("socket")));
        QVERIFY(socket.isBound());
        // The device rows give absolute paths, used as they are; the other names are taken inside
        // this row's folder.
        const SafeFile::Target target = SafeFile::inspect(name.startsWith(u'/') ? name : dir.filePath(name));
        // With the output redirected to a file, regular is the right answer, so the row can prove
        // nothing and is skipped.
        if (name == QLatin1String("/dev/stdout") && target.kind == SafeFile::Kind::regular)
            QSKIP("standard output goes to a file here");
        QCOMPARE(target.kind, kind);
        // The file the write replaces is the one the link leads to.
        if (name == QLatin1String("link"))
            QCOMPARE(target.resolved, QFileInfo(file).canonicalFilePath());
        // Compared with the plain path, as canonicalFilePath is empty for a file that does not
        // exist.
        if (name == QLatin1String("dangling"))
            QCOMPARE(target.resolved, dir.filePath(QStringLiteral("elsewhere")));
    }

    void failedWriteKeepsTheOldFile()
    {
        // A name at the file system's limit leaves no room for the temporary
        // sibling, so the write fails before anything is replaced (permission
        // bits would prove nothing to root).
        const QString target = path(QByteArray(255, 'p').constData());
        {
            // The block closes the file, so "old" is on disk before the write that has to fail.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not write")));
        const bool written = SafeFile::write(target, "new");
        QVERIFY(!written);
        // The name itself is short enough to be opened, so a fallback that wrote in place would
        // show here as "new" or as a cut file.
        QCOMPARE(TestFiles::read(target), QByteArray("old"));
    }

    void pictureIsEncodedAsPng()
    {
        // Width and height differ, so that swapped sides would be noticed.
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString target = path("picture.png");
        QVERIFY(SafeFile::writePng(target, image));
        const QImage back(target, "PNG");
        QCOMPARE(back.size(), QSize(4, 3));
        // PNG loses nothing, so the colour has to come back exactly, without any tolerance.
        QCOMPARE(back.pixelColor(2, 1), QColor(Qt::red));
    }
};

// Encoding and reading a QImage needs no window system, so this suite too runs without a display.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
