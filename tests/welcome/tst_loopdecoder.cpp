/*
 * Encodes short clips with VideoEncoder and reads them back through LoopDecoder, so the decoder is
 * checked against pictures whose content is known exactly. The clip written once in initTestCase()
 * carries each frame's index as a grey level, and the looping and scaling tests both read it. The
 * cropping test writes a clip of its own, the failure test writes broken files, and the last test
 * plays the video from the Resources folder. Everything written goes to one temporary directory
 * that lives as long as the test object.
 */
#include "LoopDecoder.h"
#include "VideoEncoder.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Given to the encoder as the frame rate too, so the clip lasts one second. The grey code needs 20
// * (clipFrames - 1) to stay within 255; with 12 frames the brightest is 220.
constexpr int clipFrames = 12;

// A frame whose grey level tells its index.
QImage numbered(int index)
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgb(20 * index, 20 * index, 20 * index));
    return image;
}

// Rounding absorbs what lossy coding does to the grey: a level read as 127 gives 6.35 and still
// counts as frame 6. Errors under 10 levels are harmless.
int indexOf(const QImage &frame)
{
    return int(std::lround(qGray(frame.pixel(frame.width() / 2, frame.height() / 2)) / 20.0));
}

} // namespace

class TestLoopDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsPastTheEndAndStartsAgain();
    void scalesToTheAskedSize();
    void anotherShapeIsCroppedNotStretched();
    void unusableFilesFailToOpen_data();
    void unusableFilesFailToOpen();
    void committedVideoLoops();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void TestLoopDecoder::initTestCase()
{
    m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
    VideoEncoder encoder;
    QVERIFY2(encoder.open(m_clip, {QSize(64, 48), clipFrames, 400'000, 6}), qPrintable(encoder.errorString()));
    for (int i = 0; i < clipFrames; ++i)
        QVERIFY(encoder.addFrame(numbered(i)));
    QVERIFY2(encoder.finish(), qPrintable(encoder.errorString()));
}

void TestLoopDecoder::playsPastTheEndAndStartsAgain()
{
    LoopDecoder decoder;
    QVERIFY2(decoder.open(m_clip), qPrintable(decoder.errorString()));
    QCOMPARE(decoder.outputSize(), QSize(64, 48));
    QCOMPARE(decoder.frameRate(), double(clipFrames));
    QList<int> seen;
    // 38 frames are three full rounds of 0 to 11 and then 0 and 1, so the decoder has to start
    // again three times.
    for (int i = 0; i < 3 * clipFrames + 2; ++i) {
        const QImage frame = decoder.nextFrame();
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.format(), QImage::Format_ARGB32_Premultiplied);
        seen.append(indexOf(frame));
    }
    QList<int> expected;
    for (int i = 0; i < 3 * clipFrames + 2; ++i)
        expected.append(i % clipFrames);
    QCOMPARE(seen, expected);
    QCOMPARE(decoder.restarts(), 3);
}

void TestLoopDecoder::scalesToTheAskedSize()
{
    LoopDecoder decoder;
    QVERIFY(decoder.open(m_clip, QSize(32, 24)));
    const QImage frame = decoder.nextFrame();
    QCOMPARE(frame.size(), QSize(32, 24));
    QCOMPARE(qAlpha(frame.pixel(0, 0)), 255);
}

void TestLoopDecoder::anotherShapeIsCroppedNotStretched()
{
    // A wide picture in three upright bands (red, green, blue), shown in a
    // 3 : 4 frame: only the middle 72 of its 192 columns remain, all in the
    // green band; stretched, the red and blue bands would show at the sides.
    const QString wide = m_dir.filePath(QStringLiteral("wide.mp4"));
    VideoEncoder encoder;
    QVERIFY2(encoder.open(wide, {QSize(192, 96), 2, 400'000, 2}), qPrintable(encoder.errorString()));
    QImage bands(192, 96, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bands);
    painter.fillRect(0, 0, 48, 96, Qt::red);
    painter.fillRect(48, 0, 96, 96, Qt::green);
    painter.fillRect(144, 0, 48, 96, Qt::blue);
    // The painter must let go of the image before the encoder reads it.
    painter.end();
    for (int i = 0; i < 2; ++i)
        QVERIFY(encoder.addFrame(bands));
    QVERIFY2(encoder.finish(), qPrintable(encoder.errorString()));

    LoopDecoder decoder;
    QVERIFY(decoder.open(wide, QSize(60, 80)));
    const QImage frame = decoder.nextFrame();
    QCOMPARE(frame.size(), QSize(60, 80));
    // The 72 kept columns start at column 60 and shrink to 60 pixels, so x = 2 comes from about
    // column 62 and x = 57 from about 128, both green. Stretched, they would come from about 6
    // (red) and 182 (blue).
    for (const QPoint at : {QPoint(2, 40), QPoint(30, 40), QPoint(57, 40)}) {
        const QColor c = frame.pixelColor(at);
        // The limits are wide because the colours have been through a lossy encoder.
        QVERIFY2(c.green() > 160 && c.red() < 90 && c.blue() < 90, qPrintable(c.name()));
    }
}

void TestLoopDecoder::unusableFilesFailToOpen_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all

    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a video") << QByteArray("this is a text file, not a film\n").repeated(40);
    QTest::newRow("one line") << QByteArray("\n");
}

void TestLoopDecoder::unusableFilesFailToOpen()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("bad-%1.mp4").arg(QTest::currentDataTag()));
    // The block closes the file, so its bytes are on disk before the decoder opens it.
    if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    LoopDecoder decoder;
    QVERIFY(!decoder.open(path));
    QVERIFY(!decoder.isOpen());
    QVERIFY(!decoder.errorString().isEmpty());
    QVERIFY(decoder.nextFrame().isNull());
}

void TestLoopDecoder::committedVideoLoops()
{
    const QString path = QStringLiteral(VELBO_SOURCE_DIR "/Resources/welcome-phone.mp4");
    QVERIFY(QFile::exists(path));
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    LoopDecoder decoder;
    QVERIFY2(decoder.open(path), qPrintable(decoder.errorString()));
    QCOMPARE(decoder.outputSize(), QSize(480, 640));
    const QImage first = decoder.nextFrame();
    int frames = 1;
    // The bound ends the loop should a restart never be counted; the comparison below then fails
    // instead of the test hanging.
    while (decoder.restarts() == 0 && frames < 10000) {
        QVERIFY(!decoder.nextFrame().isNull());
        ++frames;
    }
    QCOMPARE(decoder.restarts(), 1);
    QVERIFY(frames > 1);
}

QTEST_GUILESS_MAIN(TestLoopDecoder)
#include "tst_loopdecoder.moc"
