/*
 * Runs VideoEncoder through open, addFrame and finish and judges the outcome by what lies in the
 * folder afterwards and by what VideoProbe and plain reads find there. Some tests follow a video
 * to its finished file; others check what is left behind when the settings, the frames or the
 * ending are wrong. All of them share one temporary folder, emptied before each run, so they can
 * demand its exact list of files. Expected pictures are generated again by the code that fed the
 * encoder, so no sample files are needed.
 */
#include "PixelProbe.h"
#include "TestFiles.h"
#include "VideoEncoder.h"
#include "VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

// Writes small videos and reads them back through libav as a player would.
class TestVideoEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // A slot ending in _data fills a table for the slot of the same name, which Qt Test then runs
    // once per row.
    void writesAPlayableH264File_data();
    void writesAPlayableH264File();
    void coloursSurviveTheRoundTrip_data();
    void coloursSurviveTheRoundTrip();
    void equalFramesGiveEqualFiles();
    void unusableSettingsOpenNothing_data();
    void unusableSettingsOpenNothing();
    void aProtocolLikeNameIsAFile();
    void withoutFramesNothingIsWritten();
    void theLongestFileNameStillFits();
    void aFrameOfTheWrongSizeAbandonsTheFile();
    void anUnfinishedFileNeverReachesItsName();
    void finishReplacesAnExistingFile();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir m_dir;
};

namespace {

// Moving colour bars over a dark ground, different in every frame.
QImage testFrame(QSize size, int n)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 10, 10));
    QPainter painter(&image);
    const QList<QColor> bars = {Qt::white, QColor(211, 20, 31), QColor(243, 231, 195), QColor(30, 90, 200)};
    // At 320 wide the bars are 40 wide and start at 0, 80, 160 and 240 in frame 0, each 3 further
    // right in the next. The remainder brings a start past the right edge back in from the left.
    const int barWidth = size.width() / 8;
    for (int i = 0; i < bars.size(); ++i)
        painter.fillRect((n * 3 + i * 2 * barWidth) % size.width(), size.height() / 4, barWidth, size.height() / 2,
                         bars[i]);
    return image;
}

// Encodes `count` frames made by `frame` and finishes.
bool encode(const QString &path, const VideoEncoder::Settings &settings, int count,
            const std::function<QImage(int)> &frame)
{
    VideoEncoder encoder;
    if (!encoder.open(path, settings))
        return false;
    for (int n = 0; n < count; ++n) {
        if (!encoder.addFrame(frame(n)))
            return false;
    }
    return encoder.finish();
}

} // namespace

// Qt Test calls this before each test function and each data row, so a file from one row cannot
// upset the folder check of the next.
void TestVideoEncoder::init()
{
    for (const QString &name : filesInFolder())
        QFile::remove(path(name));
}

void TestVideoEncoder::writesAPlayableH264File_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("keyInterval");
    QTest::addColumn<int>("frames");

    QTest::newRow("30 fps, key frames at most 60 apart") << QSize(320, 176) << 30 << 60 << 150;
    QTest::newRow("short key interval") << QSize(200, 120) << 25 << 7 << 40;
    QTest::newRow("one frame") << QSize(64, 48) << 30 << 60 << 1;
    // H.264 codes blocks of 16 by 16, and 70 is four of them plus 6, so the surplus must be
    // cropped for the size to read back as 70.
    QTest::newRow("height not a multiple of 16") << QSize(120, 70) << 30 << 60 << 20;
}

void TestVideoEncoder::writesAPlayableH264File()
{
    QFETCH(QSize, size);
    QFETCH(int, fps);
    QFETCH(int, keyInterval);
    QFETCH(int, frames);
    const QString file = path(QStringLiteral("clip.mp4"));
    QVERIFY(encode(file, {size, fps, 400'000, keyInterval}, frames, [&](int n) { return testFrame(size, n); }));
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("clip.mp4")});

    QString error;
    const std::optional<VideoProbe::Info> info = VideoProbe::probe(file, &error);
    QVERIFY2(info, qPrintable(error));
    QCOMPARE(info->codec, QStringLiteral("h264"));
    QCOMPARE(info->profile, QStringLiteral("High"));
    QCOMPARE(info->pixelFormat, QStringLiteral("yuv420p"));
    QCOMPARE(info->size, size);
    QCOMPARE(info->framesPerSecond, double(fps));
    QCOMPARE(info->colorPrimaries, QStringLiteral("bt709"));
    QCOMPARE(info->colorTransfer, QStringLiteral("bt709"));
    QCOMPARE(info->colorSpace, QStringLiteral("bt709"));
    QCOMPARE(info->colorRange, QStringLiteral("tv"));
    QCOMPARE(info->packets, frames);
    QVERIFY(!info->keyFrames.isEmpty());
    QCOMPARE(info->keyFrames.first(), 0);
    for (qsizetype i = 1; i < info->keyFrames.size(); ++i)
        QVERIFY2(info->keyFrames[i] - info->keyFrames[i - 1] <= keyInterval, qPrintable(QString::number(i)));
    // The loop above leaves out the stretch after the last key frame. With 40 frames and an
    // interval of 7, the last one must sit at 33 or later.
    QVERIFY(frames - 1 - info->keyFrames.last() < keyInterval);
    // The index in front of the media data: the file plays while it loads.
    const qsizetype moov = info->boxes.indexOf(QStringLiteral("moov"));
    // indexOf gives -1 for an absent box, so the check below also fails when either is missing.
    const qsizetype mdat = info->boxes.indexOf(QStringLiteral("mdat"));
    QVERIFY2(moov >= 0 && mdat > moov, qPrintable(info->boxes.join(u' ')));

    // First, middle and last; with one frame all three are 0.
    const QList<int> wanted = {0, frames / 2, frames - 1};
    int decoded = 0;
    const QMap<int, QImage> pictures = VideoProbe::decode(file, wanted, &decoded, &error);
    QCOMPARE(decoded, frames);
    for (const int n : wanted) {
        const double psnr = VideoProbe::psnr(pictures.value(n), testFrame(size, n));
        QVERIFY2(psnr > 30, qPrintable(QStringLiteral("frame %1: %2 dB").arg(n).arg(psnr)));
    }
}

void TestVideoEncoder::coloursSurviveTheRoundTrip_data()
{
    QTest::addColumn<QImage>("frame");
    // What should be seen after the round trip. For the half transparent row that is the colour
    // times its alpha: 200 × 128 / 255 is about 100, and 100 gives about 50.
    QTest::addColumn<QColor>("expected");

    auto filled = [](QImage::Format format, QColor colour) {
        QImage image(160, 96, format);
        image.fill(colour);
        return image;
    };
    // Saturated colours move far when the matrix differs from the tags.
    QTest::newRow("red") << filled(QImage::Format_ARGB32_Premultiplied, QColor(211, 20, 31)) << QColor(211, 20, 31);
    QTest::newRow("blue") << filled(QImage::Format_RGB32, QColor(30, 90, 200)) << QColor(30, 90, 200);
    QTest::newRow("near black") << filled(QImage::Format_ARGB32_Premultiplied, QColor(10, 10, 10))
                                << QColor(10, 10, 10);
    QTest::newRow("white") << filled(QImage::Format_RGB888, QColor(255, 255, 255)) << QColor(255, 255, 255);
    // Not premultiplied: converted first, then shown over black.
    QTest::newRow("half transparent") << filled(QImage::Format_ARGB32, QColor(200, 100, 0, 128)) << QColor(100, 50, 0);
}

void TestVideoEncoder::coloursSurviveTheRoundTrip()
{
    QFETCH(QImage, frame);
    QFETCH(QColor, expected);
    const QString file = path(QStringLiteral("colour.mp4"));
    // Settings left out keep their defaults. The middle one of three equal frames is checked, with
    // a neighbour on either side.
    QVERIFY(encode(file, {frame.size()}, 3, [&](int) { return frame; }));
    QString error;
    int decoded = 0;
    const QMap<int, QImage> pictures = VideoProbe::decode(file, {1}, &decoded, &error);
    QVERIFY2(pictures.contains(1), qPrintable(error));
    const PixelProbe probe(pictures.value(1), 1);
    VELBO_COMPARE_COLOR(probe.at(80, 48), expected, 3);
}

void TestVideoEncoder::equalFramesGiveEqualFiles()
{
    const QSize size(256, 144);
    const auto frame = [&](int n) { return testFrame(size, n); };
    QVERIFY(encode(path(QStringLiteral("a.mp4")), {size}, 45, frame));
    QVERIFY(encode(path(QStringLiteral("b.mp4")), {size}, 45, frame));
    const QByteArray a = TestFiles::read(path(QStringLiteral("a.mp4")));
    // Two empty reads would compare equal and prove nothing.
    QVERIFY(!a.isEmpty());
    QVERIFY(a == TestFiles::read(path(QStringLiteral("b.mp4"))));
}

void TestVideoEncoder::unusableSettingsOpenNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fps");

    // Each row spoils one thing and keeps the rest usable. Sizes must be even because yuv420p
    // stores colour at half the width and height.
    QTest::newRow("odd width") << QStringLiteral("v.mp4") << QSize(161, 96) << 30;
    QTest::newRow("odd height") << QStringLiteral("v.mp4") << QSize(160, 95) << 30;
    QTest::newRow("empty size") << QStringLiteral("v.mp4") << QSize(0, 0) << 30;
    QTest::newRow("no frame rate") << QStringLiteral("v.mp4") << QSize(160, 96) << 0;
    QTest::newRow("folder missing") << QStringLiteral("missing/v.mp4") << QSize(160, 96) << 30;
}

void TestVideoEncoder::unusableSettingsOpenNothing()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, fps);
    VideoEncoder encoder;
    QVERIFY(!encoder.open(path(name), {size, fps}));
    QVERIFY(!encoder.isOpen());
    QVERIFY(!encoder.errorString().isEmpty());
    // The frame is a usable one, and in the last two rows it matches the requested size, so there
    // only the failed open can be the reason for refusing it.
    QVERIFY(!encoder.addFrame(testFrame(QSize(160, 96), 0)));
    QVERIFY(!encoder.finish());
    QVERIFY(filesInFolder().isEmpty());
}

// The name is a path in the file system, never a libav protocol or device.
void TestVideoEncoder::aProtocolLikeNameIsAFile()
{
    const QDir previous = QDir::current();
    // The name has to be relative to look like a protocol; an absolute path would begin with the
    // folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QSize size(160, 96);
    const bool written = encode(QStringLiteral("pipe:1"), {size}, 2, [&](int n) { return testFrame(size, n); });
    // Put back before the checks, as a failing QVERIFY returns at once and would leave later tests
    // in this folder.
    QDir::setCurrent(previous.path());
    QVERIFY(written);
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("pipe:1")});
}

// A file without a single frame would not play.
void TestVideoEncoder::withoutFramesNothingIsWritten()
{
    VideoEncoder encoder;
    QVERIFY(encoder.open(path(QStringLiteral("empty.mp4")), {QSize(64, 48)}));
    QVERIFY(!encoder.finish());
    QVERIFY(!encoder.errorString().isEmpty());
    QVERIFY(filesInFolder().isEmpty());
}

// The temporary name beside it must not outgrow the file system's limit.
void TestVideoEncoder::theLongestFileNameStillFits()
{
    // 251 plus 4 makes 255, the longest name common Linux file systems take, so a temporary name
    // built by adding to it would be refused.
    const QString name = QString(251, u'v') + QStringLiteral(".mp4");
    const QSize size(64, 48);
    QVERIFY(encode(path(name), {size}, 2, [&](int n) { return testFrame(size, n); }));
    QCOMPARE(filesInFolder(), QStringList{name});
}

void TestVideoEncoder::aFrameOfTheWrongSizeAbandonsTheFile()
{
    VideoEncoder encoder;
    QVERIFY(encoder.open(path(QStringLiteral("v.mp4")), {QSize(160, 96)}));
    QVERIFY(encoder.addFrame(testFrame(QSize(160, 96), 0)));
    // 162 is even and would do for a file of its own, so only the mismatch with the opened size
    // can cause the refusal.
    QVERIFY(!encoder.addFrame(testFrame(QSize(162, 96), 1)));
    QVERIFY(!encoder.isOpen());
    QVERIFY(encoder.errorString().contains(u"162"));
    QCOMPARE(encoder.frameCount(), 1);
    QVERIFY(!encoder.finish());
    QVERIFY(filesInFolder().isEmpty());
}

void TestVideoEncoder::anUnfinishedFileNeverReachesItsName()
{
    const QString file = path(QStringLiteral("kept.mp4"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous video");
    }
    {
        VideoEncoder encoder;
        QVERIFY(encoder.open(file, {QSize(160, 96)}));
        for (int n = 0; n < 5; ++n)
            QVERIFY(encoder.addFrame(testFrame(QSize(160, 96), n)));
        // Written so far to a temporary file beside it, never to the name itself.
        QCOMPARE(TestFiles::read(file), QByteArray("previous video"));
        QCOMPARE(filesInFolder().size(), 2);
    } // stops midway
    // Destroying the encoder without finish has to remove its temporary file and leave the old one
    // alone.
    QCOMPARE(TestFiles::read(file), QByteArray("previous video"));
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("kept.mp4")});
}

void TestVideoEncoder::finishReplacesAnExistingFile()
{
    const QString file = path(QStringLiteral("replaced.mp4"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous video");
    }
    const QSize size(160, 96);
    // The mask decides the permissions of new files, so it is fixed: 0666 without 022 is 0644,
    // whatever the user's own mask. It belongs to the whole process and is restored before a check
    // can return.
    const mode_t previousMask = umask(022);
    const bool written = encode(file, {size}, 10, [&](int n) { return testFrame(size, n); });
    umask(previousMask);
    QVERIFY(written);
    QCOMPARE(filesInFolder(), QStringList{QStringLiteral("replaced.mp4")});
    QString error;
    const std::optional<VideoProbe::Info> info = VideoProbe::probe(file, &error);
    QVERIFY2(info, qPrintable(error));
    QCOMPARE(info->packets, 10);
    // Permissions as for any file the user makes, not a private temporary file's.
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // permissions also reports what the current user may do, so only the bits under test are
    // compared; group and other write are among them to show that they are off.
    QCOMPARE(QFile::permissions(file) & (readable | QFileDevice::WriteGroup | QFileDevice::WriteOther), readable);
}

// No GUI application is needed, since painting plain rectangles on a QImage works without one.
QTEST_GUILESS_MAIN(TestVideoEncoder)
#include "tst_videoencoder.moc"
