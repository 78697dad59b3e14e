// Paths whose bytes are no UTF-8, handed to Qt's own file classes: what they
// write lands at the very bytes, never at a name with U+FFFD in their place.
#include "FolderEntries.h"
#include "HeldFolders.h"
#include "SafeFile.h"

#include <QLockFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <dirent.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

QByteArray contentOf(const QByteArray &path)
{
    std::ifstream file(path.toStdString());
    return QByteArray::fromStdString(
        std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
}

bool saveAt(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

class TestHeldFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_root = QFile::encodeName(m_dir->path());
    }
    // Qt cannot name them to remove them with the test's folder.
    void cleanup()
    {
        std::error_code ignored;
        fs::remove_all(m_root.toStdString(), ignored);
    }

    void savedAndLockedAtTheBytes_data()
    {
        QTest::addColumn<QByteArray>("path"); // below the test's folder
        QTest::addColumn<bool>("made");       // its folder made before
        QTest::addColumn<bool>("through");    // Qt is handed a path of its own
        QTest::newRow("UTF-8") << QByteArray("ev\xc4\x8d"
                                             "a/.config/velbo.conf")
                               << true << false;
        QTest::newRow("home in other bytes") << QByteArray("ev\xed\xa0\x80"
                                                           "a/.config/velbo.conf")
                                             << true << true;
        QTest::newRow("home in other bytes, made") << QByteArray("ev\xed\xa0\x80"
                                                                 "a/.config/velbo.conf")
                                                   << false << true;
        QTest::newRow("two folders in other bytes") << QByteArray("a\xff/b\xfe/velbo.conf") << true << true;
    }

    // A QSaveFile (which writes beside the file and renames it in) and a
    // QLockFile at the path Qt is handed reach the file at the bytes.
    void savedAndLockedAtTheBytes()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, made);
        QFETCH(bool, through);
        const QByteArray real = m_root + '/' + path;
        const QByteArray folder = real.left(real.lastIndexOf('/'));
        if (made)
            QVERIFY(fs::create_directories(folder.toStdString()));

        QString why;
        const std::optional<QString> qt = HeldFolders::qtPath(SafeFile::decodeName(real), &why);
        QVERIFY2(qt, qPrintable(why));
        QCOMPARE(qt->startsWith(QLatin1String("/proc/self/fd/")), through);
        if (!made)
            QVERIFY(QDir().mkpath(QFileInfo(*qt).path()));
        QVERIFY(saveAt(*qt, "[General]\nkey=1\n"));
        QCOMPARE(contentOf(real), QByteArray("[General]\nkey=1\n"));
        {
            QLockFile lock(*qt + QStringLiteral(".lock"));
            QVERIFY(lock.tryLock());
            struct stat st
            {};
            QVERIFY(::stat((real + ".lock").constData(), &st) == 0 && S_ISREG(st.st_mode));
        }
        QCOMPARE(entriesOf(folder), QList<QByteArray>{real.mid(folder.size() + 1)});
        QCOMPARE(entriesOf(m_root), QList<QByteArray>{path.left(path.indexOf('/'))});
    }

    // A folder removed and made again under its name is the one reached.
    void folderMadeAgainIsReached()
    {
        const QByteArray folder = m_root + "/ev\xff";
        const QString file = SafeFile::decodeName(folder + "/velbo.conf");
        QVERIFY(HeldFolders::qtPath(file));
        QVERIFY(fs::remove(folder.toStdString()));
        QVERIFY(fs::create_directory(folder.toStdString()));
        const std::optional<QString> qt = HeldFolders::qtPath(file);
        QVERIFY(qt);
        QVERIFY(saveAt(*qt, "again"));
        QCOMPARE(contentOf(folder + "/velbo.conf"), QByteArray("again"));
    }

    // A name Qt cannot spell at the end has no folder to be held by.
    void nameItselfInOtherBytes()
    {
        QString why;
        QCOMPARE(HeldFolders::qtPath(SafeFile::decodeName(m_root + "/velbo\xff.conf"), &why), std::nullopt);
        QVERIFY(!why.isEmpty());
        QCOMPARE(entriesOf(m_root), QList<QByteArray>());
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QByteArray m_root;
};

QTEST_GUILESS_MAIN(TestHeldFolders)
#include "tst_heldfolders.moc"
