// The one file writer: atomic over a regular file, a new path or what our
// own link leads to, through a device or FIFO (which must survive as what
// they are, a FIFO without a reader not waited for), refused over a folder
// or another user's link. tst_outputfiles runs every tool against the same
// kinds.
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

bool isFifo(const QString &path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

Q_DECLARE_METATYPE(SafeFile::Kind)

class TestSafeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void regularFiles_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file yet
        QTest::newRow("new path") << QByteArray();
        QTest::newRow("over a file") << QByteArray("an older, longer picture");
    }

    void regularFiles()
    {
        QFETCH(QByteArray, before);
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
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, link));
        QVERIFY(SafeFile::write(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(target), QByteArray("new"));
    }

    void fifoIsWrittenNotReplaced()
    {
        const QString fifo = path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A reader first, so that opening the writing end does not block.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        QVERIFY(SafeFile::write(fifo, "snapshot"));
        char buffer[32] = {};
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QCOMPARE(QByteArray(buffer, int(got)), QByteArray("snapshot"));
        QVERIFY(isFifo(fifo));
    }

    void deviceIsWrittenInPlace()
    {
        // Replacing it would take a rename in /dev; writing it takes nothing.
        QVERIFY(SafeFile::write(QStringLiteral("/dev/null"), "snapshot"));
        struct stat st
        {};
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    void folderIsRefused()
    {
        const QString folder = path("folder");
        QVERIFY(QDir().mkpath(folder));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not write .*folder: it is a folder")));
        QVERIFY(!SafeFile::write(folder, "PNG"));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void fifoWithoutReaderIsNotWaitedFor()
    {
        const QString fifo = path("lonely");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not write .*lonely: no reader")));
        QVERIFY(!SafeFile::write(fifo, "snapshot"));
        QVERIFY(isFifo(fifo));
    }

    void linkOfAnotherUserIsNotFollowed()
    {
        if (::geteuid() != 0)
            QSKIP("giving a link to another user takes root");
        const QString target = path("victim");
        const QString link = path("planted");
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, link));
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        QCOMPARE(SafeFile::inspect(link).kind, SafeFile::Kind::refused);
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("could not write .*planted: it is a link owned by another user")));
        QVERIFY(!SafeFile::write(link, "new"));
        QCOMPARE(TestFiles::read(target), QByteArray());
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
        QTest::newRow("standard output") << QStringLiteral("/dev/stdout") << SafeFile::Kind::special;
    }

    void kindsAreTold()
    {
        QFETCH(QString, name);
        QFETCH(SafeFile::Kind, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("file"));
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("dangling"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dir"))));
        const SafeFile::Target target = SafeFile::inspect(name.startsWith(u'/') ? name : dir.filePath(name));
        if (name == QLatin1String("/dev/stdout") && target.kind == SafeFile::Kind::regular)
            QSKIP("standard output goes to a file here");
        QCOMPARE(target.kind, kind);
        // The file the write replaces is the one the link leads to.
        if (name == QLatin1String("link"))
            QCOMPARE(target.resolved, QFileInfo(file).canonicalFilePath());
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
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not write")));
        const bool written = SafeFile::write(target, "new");
        QVERIFY(!written);
        QCOMPARE(TestFiles::read(target), QByteArray("old"));
    }

    void pictureIsEncodedAsPng()
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString target = path("picture.png");
        QVERIFY(SafeFile::writePng(target, image));
        const QImage back(target, "PNG");
        QCOMPARE(back.size(), QSize(4, 3));
        QCOMPARE(back.pixelColor(2, 1), QColor(Qt::red));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
