/*
 * Checks the timetable, the dot mark and the finished frames in process, mostly against values
 * worked out by hand here or pictures drawn afresh. The first slot measures the tram's width and
 * builds one set of frames, and the later slots share both, so it has to succeed before they mean
 * anything. Times are frame numbers divided by 30. A pose gives the tram's left edge and its door
 * opening, the opening is rounded to one that is drawn, and the frame tests then compare whole
 * pictures.
 */
#include "ArtPreview.h"
#include "LinkBoard.h"
#include "LinkVideo.h"
#include "PixelProbe.h"
#include "VideoProbe.h"
#include "canvas/Bitmap.h"
#include "canvas/Context.h"

#include <QTest>

#include <cmath>
#include <optional>

// The link pictures' pieces, drawn in process: the tram's timetable, the mark
// on the board's dot grid and the frames of the video.
class TestLinkVideo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void poseAtCheckFrames_data();
    void poseAtCheckFrames();
    void tramLeavesOnceItsRightEdgeIsTwentyPointsOut();
    void nearestOpening_data();
    void nearestOpening();
    void markDots_data();
    void markDots();
    void markLiesOnTheBoardGrid_data();
    void markLiesOnTheBoardGrid();
    void framesWithoutTheTramShowTheBoardAlone();
    void reusedPicturesMatchDrawingEachFrame_data();
    void reusedPicturesMatchDrawingEachFrame();

private:
    double m_width = 0; // the tram's drawn width
    // Optional so that it can be built inside the first slot, where a failure is reported as a
    // test result; the frame tests dereference it unchecked.
    std::optional<LinkVideo::Frames> m_frames;
};

namespace {

// Ten points beyond the right edge of the 1200 point wide picture, so the tram is already present
// in the timetable before any of it shows.
constexpr double startX = 1210;
constexpr double stopX = 18;

// Gives a null image when the bitmap cannot be created, which then fails the comparison with a
// real frame.
QImage boardOnly(bool ring)
{
    std::optional<QImage> bitmap = Canvas::Bitmap::create(LinkBoard::pictureSize);
    if (bitmap) {
        Canvas::Context context(*bitmap);
        ArtPreview::drawLinkBoard(context, ring);
    }
    return bitmap.value_or(QImage());
}

// Frame n drawn from scratch: the tram picture and its shadow drawn into the
// frame itself.
QImage drawnFrame(int n, double width)
{
    // The reference for the reused pictures: it shares the pose and the rounded opening with them
    // but keeps no drawing from one frame to the next. The shadow is set before the image so that
    // it applies to it, and the save and restore pair confines it to the tram.
    QImage frame = boardOnly(true);
    const std::optional<LinkVideo::Pose> pose = LinkVideo::pose(n / 30.0, width);
    if (pose) {
        Canvas::Context context(frame);
        context.save();
        LinkBoard::setTramShadow(context);
        context.drawImage(LinkBoard::tramPicture(LinkVideo::nearestOpening(pose->doors), LinkVideo::tramHeight),
                          QRectF(pose->x, 0, width, LinkVideo::tramHeight));
        context.restore();
    }
    return frame;
}

QStringList picture(const std::vector<LinkBoard::Dot> &dots)
{
    // Row -1 and column 3 map to the top left character, so a dot at column 10, row 1 lands at
    // index 7 of the third string. Dots outside rows -1 to 13 or columns 3 to 21 would index past
    // the grid, and a dot given twice leaves no trace here.
    QStringList rows(15, QString(19, u'.'));
    for (const LinkBoard::Dot dot : dots)
        rows[dot.row + 1][dot.column - 3] = u'#';
    return rows;
}

} // namespace

void TestLinkVideo::initTestCase()
{
    m_width = LinkBoard::tramSize(LinkVideo::tramHeight).width();
    // The upper bound also matters to the timetable: by frame 359 the tram has moved about 856
    // points from its stop, enough to be gone only while it is narrower than about 818 points.
    QVERIFY(m_width > 300 && m_width < 800);
    m_frames.emplace();
    QVERIFY(m_frames->isValid());
    // The poses expected below are computed with this width, so the frames must place their tram
    // with the same one.
    QCOMPARE(m_frames->tramWidth(), m_width);
}

void TestLinkVideo::poseAtCheckFrames_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("doors");

    // Frame 78 is 2.6 s, half of the run from 0.6 to 4.6 s. The tram brakes as it comes in: 0.5 to
    // the power 2.2 is about 0.218, so 78 % of the way is already behind it and x is about 277.4.
    const double halfway = startX + (1 - std::pow(0.5, 2.2)) * (stopX - startX);
    QTest::newRow("first frame") << 0 << false << 0.0 << 0.0;
    QTest::newRow("last frame before 0.6 s") << 17 << false << 0.0 << 0.0;
    QTest::newRow("enters at 0.6 s") << 18 << true << startX << 0.0;
    QTest::newRow("halfway in time") << 78 << true << halfway << 0.0;
    QTest::newRow("stopped at 4.6 s") << 138 << true << stopX << 0.0;
    QTest::newRow("doors start at 5.2 s") << 156 << true << stopX << 0.0;
    QTest::newRow("doors half open at 5.6 s") << 168 << true << stopX << 0.5;
    QTest::newRow("doors open at 6 s") << 180 << true << stopX << 1.0;
    QTest::newRow("still open at 7.97 s") << 239 << true << stopX << 1.0;
    QTest::newRow("closing at 8.4 s") << 252 << true << stopX << 0.5;
    QTest::newRow("closed at 8.8 s") << 264 << true << stopX << 0.0;
    QTest::newRow("leaves at 9.4 s") << 282 << true << stopX << 0.0;
    // One second of driving off covers 130 points, which puts x at -112; a tram over 300 points
    // wide is then still partly in the picture.
    QTest::newRow("a second later") << 312 << true << stopX - 130 << 0.0;
    QTest::newRow("gone by the last frame") << 359 << false << 0.0 << 0.0;
}

void TestLinkVideo::poseAtCheckFrames()
{
    QFETCH(int, frame);
    QFETCH(bool, present);
    QFETCH(double, x);
    QFETCH(double, doors);
    const std::optional<LinkVideo::Pose> pose = LinkVideo::pose(frame / 30.0, m_width);
    QCOMPARE(pose.has_value(), present);
    // The x and doors of rows without a tram are mere fillers and are not compared.
    if (!pose)
        return;
    // An absolute tolerance, because a relative one would demand exact equality where the expected
    // value is 0.
    QVERIFY2(std::abs(pose->x - x) < 1e-6, qPrintable(QString::number(pose->x)));
    QVERIFY2(std::abs(pose->doors - doors) < 1e-6, qPrintable(QString::number(pose->doors)));
}

void TestLinkVideo::tramLeavesOnceItsRightEdgeIsTwentyPointsOut()
{
    // x + W = -20 at t = 9.4 + sqrt((18 + W + 20) / 130).
    const double gone = 9.4 + std::sqrt((stopX + m_width + 20) / 130);
    // A microsecond to either side of the limit. Even at 800 points of width the tram moves under
    // 0.001 points in that time, well within the 0.01 allowed.
    const std::optional<LinkVideo::Pose> before = LinkVideo::pose(gone - 1e-6, m_width);
    QVERIFY(before);
    QVERIFY(before->x + m_width >= -20 && before->x + m_width < -19.99);
    QVERIFY(!LinkVideo::pose(gone + 1e-6, m_width));
    // Once gone it stays gone, however late the time asked for.
    QVERIFY(!LinkVideo::pose(100, m_width));
}

void TestLinkVideo::nearestOpening_data()
{
    QTest::addColumn<double>("doors");
    QTest::addColumn<double>("drawn");

    QTest::newRow("closed") << 0.0 << 0.0;
    // Openings are drawn in quarters and a tie goes to the smaller one: 0.125 gives 0, while 0.13
    // gives 0.25.
    QTest::newRow("tie between closed and a quarter") << 0.125 << 0.0;
    QTest::newRow("past the tie") << 0.13 << 0.25;
    QTest::newRow("tie between a quarter and half") << 0.375 << 0.25;
    QTest::newRow("half") << 0.5 << 0.5;
    QTest::newRow("tie below open") << 0.875 << 0.75;
    QTest::newRow("open") << 1.0 << 1.0;
    // The tram stands at its stop at both times, so there is a pose to dereference and the width
    // of 500 is arbitrary.
    QTest::newRow("pose at 5.3 s") << LinkVideo::pose(5.3, 500)->doors << 0.0;
    QTest::newRow("pose at 5.6 s") << LinkVideo::pose(5.6, 500)->doors << 0.5;
}

void TestLinkVideo::nearestOpening()
{
    QFETCH(double, doors);
    QFETCH(double, drawn);
    QCOMPARE(LinkVideo::nearestOpening(doors), drawn);
}

void TestLinkVideo::markDots_data()
{
    QTest::addColumn<bool>("ring");
    QTest::addColumn<QStringList>("expected");

    // Dot rows -1 to 13, columns 3 to 21, top to bottom.
    QTest::newRow("ring and a small arrow")
        << true
        << QStringList{
               "...................", "...................", ".......#####.......", "......#.....#......",
               ".....#.....###.....", "....#....####.#....", "....#..#####..#....", "....#.######..#....",
               "....#....##...#....", "....#....##...#....", ".....#...#...#.....", "......#.....#......",
               ".......#####.......", "...................", "...................",
           };
    QTest::newRow("a larger arrow alone")
        << false
        << QStringList{
               "...................", "...................", ".............##....", "...........####....",
               ".........#####.....", ".......#######.....", ".....########......", ".....########......",
               ".......#####.......", "........####.......", ".........##........", ".........##........",
               "...................", "...................", "...................",
           };
}

void TestLinkVideo::markDots()
{
    QFETCH(bool, ring);
    QFETCH(QStringList, expected);
    const std::vector<LinkBoard::Dot> dots = LinkBoard::litDots(ring);
    QCOMPARE(picture(dots), expected);
    // Row by row from the top, left to right within a row.
    for (size_t i = 1; i < dots.size(); ++i) {
        const auto key = [](LinkBoard::Dot d) { return std::pair(d.row, d.column); };
        // Strictly ascending, so this also rules out a dot listed twice, which the drawn rows
        // cannot show.
        QVERIFY(key(dots[i - 1]) < key(dots[i]));
    }
}

void TestLinkVideo::markLiesOnTheBoardGrid_data()
{
    QTest::addColumn<bool>("ring");
    QTest::newRow("with the ring") << true;
    QTest::newRow("without the ring") << false;
}

void TestLinkVideo::markLiesOnTheBoardGrid()
{
    QFETCH(bool, ring);
    const PixelProbe probe(boardOnly(ring), 1);
    const QColor lit(255, 252, 237);
    const QColor unlit(29, 29, 29);
    const double scale = 630 / 126.76;
    const std::vector<LinkBoard::Dot> dots = LinkBoard::litDots(ring);
    // Every dot of the mark's area on the board's own grid, lit exactly where
    // the mark is (row 13 is the board's header rule).
    for (int r = 0; r <= 12; ++r) {
        for (int c = 3; c <= 21; ++c) {
            const double x = -21.25276112338281 + (8 + 1.56 * c + 0.78) * scale;
            // Rows count down from the top while y counts up from the bottom edge: row 0 lies at
            // about y = 586, and each further row is about 7.75 points lower.
            const double y = 630 - (8 + 1.56 * r + 0.78) * scale;
            const bool wanted = std::find(dots.begin(), dots.end(), LinkBoard::Dot{c, r}) != dots.end();
            const QColor colour = probe.at(x, y);
            QVERIFY2(PixelProbe::near(colour, wanted ? lit : unlit, 2),
                     qPrintable(QStringLiteral("dot %1, %2: %3").arg(c).arg(r).arg(PixelProbe::describe(colour))));
        }
    }
}

void TestLinkVideo::framesWithoutTheTramShowTheBoardAlone()
{
    const QImage board = boardOnly(true);
    QCOMPARE(m_frames->frame(0), board);
    QCOMPARE(m_frames->frame(17), board);
    QVERIFY(m_frames->frame(20) != board); // in from 0.6 s, visible a few frames later
    // Asked for after a frame with the tram, so it also shows that drawing the tram leaves no
    // trace in the board used for later frames.
    QCOMPARE(m_frames->frame(359), board);
}

void TestLinkVideo::reusedPicturesMatchDrawingEachFrame_data()
{
    QTest::addColumn<int>("frame");
    // By the usual definition with a peak of 255, 35 dB is a root mean square difference of about
    // 4.5 levels, and 100 dB is practically identical.
    QTest::addColumn<double>("minimum"); // dB

    // Standing on whole points the picture is the same pixels; in motion it is
    // moved by a fraction of a pixel once more, a slight softening.
    QTest::newRow("entering, partly outside") << 19 << 35.0;
    QTest::newRow("rolling in") << 70 << 35.0;
    QTest::newRow("doors opening") << 163 << 100.0;
    QTest::newRow("doors open") << 200 << 100.0;
    QTest::newRow("leaving, partly outside") << 320 << 35.0;
}

void TestLinkVideo::reusedPicturesMatchDrawingEachFrame()
{
    QFETCH(int, frame);
    QFETCH(double, minimum);
    const QImage reused = m_frames->frame(frame);
    const QImage drawn = drawnFrame(frame, m_width);
    QCOMPARE(reused.size(), LinkBoard::pictureSize);
    // Without this, a tram missing from both pictures would pass as a perfect match.
    QVERIFY(reused != boardOnly(true));
    const double psnr = VideoProbe::psnr(reused, drawn);
    QVERIFY2(psnr > minimum, qPrintable(QStringLiteral("%1 dB").arg(psnr)));
}

QTEST_MAIN(TestLinkVideo)
#include "tst_linkvideo.moc"
