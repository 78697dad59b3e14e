#include "LinkVideo.h"
#include "PixelProbe.h"
#include "VideoProbe.h"
#include "WorkProgress.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the velbo executable's link tools as a user would and reads back what
// they wrote.
class TestLinkTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void previewShowsTheBoardAndTheTram();
    void videoPlaysTwelveSecondsOfTheTram();
    void nothingIsWrittenWhereTheFolderIsMissing_data();
    void nothingIsWrittenWhereTheFolderIsMissing();
    void theFirstToolInTheScanRunsAlone_data();
    void theFirstToolInTheScanRunsAlone();
    void anUnusableMediaModuleIsReported_data();
    void anUnusableMediaModuleIsReported();

private:
    static int run(const QStringList &arguments, const QString &folder = QString(),
                   const QString &executable = QStringLiteral(VELBO_EXECUTABLE), QByteArray *errors = nullptr);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir m_dir;
};

int TestLinkTools::run(const QStringList &arguments, const QString &folder, const QString &executable,
                       QByteArray *errors)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tools pick offscreen themselves
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    // A loaded machine may take minutes over the video: waited for as long
    // as the tool works.
    if (!WorkProgress::waitForExit(process))
        return -1;
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestLinkTools::init()
{
    for (const QString &name : filesInFolder())
        QFile::remove(path(name));
}

void TestLinkTools::previewShowsTheBoardAndTheTram()
{
    const QString file = path(QStringLiteral("preview.png"));
    QCOMPARE(run({QStringLiteral("--link-preview"), file}), 0);
    const QImage picture(file);
    QCOMPARE(picture.size(), QSize(1200, 630));
    const PixelProbe probe(picture.convertToFormat(QImage::Format_ARGB32), 1);

    // The board fills the height, cut at both sides: its housing at the left
    // edge, its dots on a pitch of 1.56 x 630 / 126.76 points.
    VELBO_COMPARE_COLOR(probe.at(5, 300), QColor(18, 18, 18), 1);
    const auto dot = [&](int column, int row) {
        const double scale = 630 / 126.76;
        return probe.at(-21.25276112338281 + (8 + 1.56 * column + 0.78) * scale, 630 - (8 + 1.56 * row + 0.78) * scale);
    };
    VELBO_COMPARE_COLOR(dot(17, 6), QColor(255, 252, 237), 1); // the ring, right of the centre
    VELBO_COMPARE_COLOR(dot(12, 1), QColor(255, 252, 237), 1); // the ring, above it
    VELBO_COMPARE_COLOR(dot(9, 9), QColor(29, 29, 29), 1);     // inside the ring, off the arrow
    VELBO_COMPARE_COLOR(dot(15, 3), QColor(255, 252, 237), 1); // the arrow's head
    // The Tatra's red waist band, 0.8 to 1.6 m above the rail (32 points a metre
    // at 170 points high), between its doors.
    VELBO_COMPARE_COLOR(probe.at(200, 38), QColor(211, 20, 31), 2);
    VELBO_COMPARE_COLOR(probe.at(400, 38), QColor(211, 20, 31), 2);
    // Its doors are open: no cream leaf across the middle of the front door.
    QVERIFY(!PixelProbe::near(probe.at(100, 45), QColor(243, 231, 195), 30));
}

void TestLinkTools::videoPlaysTwelveSecondsOfTheTram()
{
    const QString file = path(QStringLiteral("video.mp4"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old video");
    }
    QCOMPARE(run({QStringLiteral("--link-video"), file}), 0);
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("video.mp4")});

    QString error;
    const std::optional<VideoProbe::Info> info = VideoProbe::probe(file, &error);
    QVERIFY2(info, qPrintable(error));
    QCOMPARE(info->codec, QStringLiteral("h264"));
    QCOMPARE(info->profile, QStringLiteral("High"));
    QCOMPARE(info->pixelFormat, QStringLiteral("yuv420p"));
    QCOMPARE(info->size, QSize(1200, 630));
    QCOMPARE(info->framesPerSecond, 30.0);
    QCOMPARE(info->colorPrimaries, QStringLiteral("bt709"));
    QCOMPARE(info->colorTransfer, QStringLiteral("bt709"));
    QCOMPARE(info->colorSpace, QStringLiteral("bt709"));
    QCOMPARE(info->packets, 360);
    QCOMPARE(info->keyFrames.first(), 0);
    for (qsizetype i = 1; i < info->keyFrames.size(); ++i)
        QVERIFY(info->keyFrames[i] - info->keyFrames[i - 1] <= 60);
    QVERIFY(359 - info->keyFrames.last() < 60);
    const qsizetype moov = info->boxes.indexOf(QStringLiteral("moov"));
    QVERIFY2(moov >= 0 && info->boxes.indexOf(QStringLiteral("mdat")) > moov, qPrintable(info->boxes.join(u' ')));
    // About 1.8 Mbit/s on average; a still board needs less.
    const double bitsPerSecond = QFileInfo(file).size() * 8 / 12.0;
    QVERIFY2(bitsPerSecond > 0.5e6 && bitsPerSecond < 2.5e6, qPrintable(QString::number(bitsPerSecond)));

    // The board alone, rolling in, doors open, doors closing, driving off.
    const QList<int> wanted = {10, 100, 200, 255, 300};
    int decoded = 0;
    const QMap<int, QImage> frames = VideoProbe::decode(file, wanted, &decoded, &error);
    QCOMPARE(decoded, 360);
    const LinkVideo::Frames expected;
    for (const int n : wanted) {
        const double psnr = VideoProbe::psnr(frames.value(n), expected.frame(n));
        QVERIFY2(psnr > 30, qPrintable(QStringLiteral("frame %1: %2 dB").arg(n).arg(psnr)));
    }
}

void TestLinkTools::nothingIsWrittenWhereTheFolderIsMissing_data()
{
    QTest::addColumn<QString>("flag");
    QTest::newRow("preview") << QStringLiteral("--link-preview");
    QTest::newRow("video") << QStringLiteral("--link-video");
}

void TestLinkTools::nothingIsWrittenWhereTheFolderIsMissing()
{
    QFETCH(QString, flag);
    // Told, and a failed run.
    QCOMPARE(run({flag, path(QStringLiteral("missing/out"))}), 1);
    QVERIFY(filesInFolder().isEmpty());
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

void TestLinkTools::theFirstToolInTheScanRunsAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("written");

    QTest::newRow("preview before video")
        << QStringList{"--link-video", "v.mp4", "--link-preview", "p.png"} << QStringLiteral("p.png");
    QTest::newRow("preview before board test")
        << QStringList{"--board-test", "b.png", "--link-preview", "p.png"} << QStringLiteral("p.png");
}

void TestLinkTools::theFirstToolInTheScanRunsAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, written);
    QCOMPARE(run(arguments, m_dir.path()), 0);
    // Relative paths are taken against the current folder.
    QCOMPARE(filesInFolder(), QStringList{written});
}

void TestLinkTools::anUnusableMediaModuleIsReported_data()
{
    // What lies where the executable looks for the module: nothing, a text
    // file, or a module of another interface version.
    QTest::addColumn<QString>("module");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("missing") << QString() << QByteArray("is missing");
    QTest::newRow("not a library") << QStringLiteral("text") << QByteArray("cannot be loaded");
    QTest::newRow("another build") << QStringLiteral(VELBO_STALE_MEDIA_MODULE)
                                   << QByteArray("belongs to another build");
}

void TestLinkTools::anUnusableMediaModuleIsReported()
{
    QFETCH(QString, module);
    QFETCH(QByteArray, reason);
    // A copy of the executable in a tree of its own, the module's place
    // taken as the row says.
    QTemporaryDir tree;
    const QString executable = tree.filePath(QStringLiteral("bin/velbo"));
    const QString modulePath = QDir::cleanPath(
        QFileInfo(executable).path() + u'/'
        + QFileInfo(QStringLiteral(VELBO_EXECUTABLE)).dir().relativeFilePath(QStringLiteral(VELBO_MEDIA_MODULE)));
    QVERIFY(QDir().mkpath(QFileInfo(executable).path()));
    QVERIFY(QFile::copy(QStringLiteral(VELBO_EXECUTABLE), executable));
    if (!module.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(modulePath).path()));
        if (module == QLatin1String("text")) {
            QFile text(modulePath);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a library\n");
        } else {
            QVERIFY(QFile::copy(module, modulePath));
        }
    }

    const QString file = path(QStringLiteral("video.mp4"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old video");
    }
    QByteArray errors;
    QCOMPARE(run({QStringLiteral("--link-video"), file}, QString(), executable, &errors), 1);
    QVERIFY2(errors.contains("velbo: cannot write the link video: ") && errors.contains(reason), errors.constData());
    // Nothing was touched.
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("video.mp4")});
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an old video"));

    // The picture needs no module.
    QCOMPARE(run({QStringLiteral("--link-preview"), path(QStringLiteral("p.png"))}, QString(), executable), 0);
    QVERIFY(!QImage(path(QStringLiteral("p.png"))).isNull());
}

QTEST_MAIN(TestLinkTools)
#include "tst_linktools.moc"
