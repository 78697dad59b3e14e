// Board sizes and placement: pure arithmetic over a dock geometry, in y-up
// points from the lower-left corner of the board's screen.

#include "BoardPlacement.h"
#include "Defaults.h"
#include "L.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

const double infinity = std::numeric_limits<double>::infinity();
// A NaN compares false with every limit, so clamping by comparisons alone cannot be relied on to
// turn it into a position.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A 1440 × 900 screen with a measured dock from 394 to 1046, its top at 49.
DockGeometry dock(double pillMinX = 394, double groundY = 50)
{
    DockGeometry g;
    g.screen.name = QStringLiteral("HDMI-1");
    g.screen.frame = QRectF(0, 0, 1440, 900);
    g.screen.availableFrame = QRectF(0, 48, 1440, 852);
    g.groundY = groundY;
    g.pillMinX = pillMinX;
    g.pillMaxX = 1046;
    g.isExact = true;
    return g;
}

// The common starting point: a small board of four rows over the default dock. Tests change single
// fields of the copy they get, so a row shows just what differs.
BoardPlacement::Inputs inputs(int rows = 4, int size = 0)
{
    BoardPlacement::Inputs in;
    in.geometry = dock();
    in.rows = rows;
    in.sizeIndex = size;
    return in;
}

} // namespace

class TestBoardPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sizes_data();
    void sizes();
    void sizeNames();
    void clampedSizeIndex_data();
    void clampedSizeIndex();
    void origin_data();
    void origin();
    void fullScreen();
    void snap_data();
    void snap();
    void storedOrigin_data();
    void storedOrigin();

private:
    // A member, so the directory exists until the test object is destroyed and is then removed
    // with the settings files in it.
    QTemporaryDir m_config;
};

void TestBoardPlacement::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // Fixes the language, because sizeNames() compares with the English names.
    L::overrideForTesting(false);
}

// The expected size is the natural size times the zoom. The natural width is 250 and the height
// 58.12 plus 17.16 a row: 92.44 for two rows, 126.76 for four, 195.4 for eight. A large board of
// eight rows is thus 437.5 by 341.95.
void TestBoardPlacement::sizes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSizeF>("board");

    QTest::newRow("small, 4 rows") << 4 << 0 << 1.0 << QSizeF(250, 126.76);
    QTest::newRow("medium, 4 rows") << 4 << 1 << 1.35 << QSizeF(337.5, 126.76 * 1.35);
    QTest::newRow("large, 8 rows") << 8 << 2 << 1.75 << QSizeF(437.5, 195.4 * 1.75);
    QTest::newRow("small, 2 rows") << 2 << 0 << 1.0 << QSizeF(250, 92.44);
    // A bad index never picks a size that is not there.
    QTest::newRow("index 3 is large") << 4 << 3 << 1.75 << QSizeF(437.5, 126.76 * 1.75);
    QTest::newRow("index -1 is small") << 4 << -1 << 1.0 << QSizeF(250, 126.76);
}

void TestBoardPlacement::sizes()
{
    QFETCH(int, rows);
    QFETCH(int, size);
    QFETCH(double, zoom);
    QFETCH(QSizeF, board);
    const BoardPlacement::Inputs in = inputs(rows, size);
    QCOMPARE(BoardPlacement::boardZoom(in), zoom);
    const QSizeF got = BoardPlacement::boardSize(in);
    // The products may be rounded differently in the table and in the code, hence a tolerance
    // instead of equality.
    QVERIFY2(qAbs(got.width() - board.width()) < 1e-9 && qAbs(got.height() - board.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 × %2").arg(got.width()).arg(got.height())));
}

void TestBoardPlacement::sizeNames()
{
    const QList<BoardPlacement::Size> &sizes = BoardPlacement::boardSizes();
    // Comes before the indexing, so a list that is too short fails here instead of being read past
    // its end.
    QCOMPARE(sizes.size(), BoardPlacement::sizeCount);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(sizes[0], (BoardPlacement::Size{QStringLiteral("Small"), 1.0}));
    QCOMPARE(sizes[1], (BoardPlacement::Size{QStringLiteral("Medium"), 1.35}));
    QCOMPARE(sizes[2], (BoardPlacement::Size{QStringLiteral("Large"), 1.75}));
}

void TestBoardPlacement::clampedSizeIndex_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("0") << qint64(0) << 0;
    QTest::newRow("2") << qint64(2) << 2;
    QTest::newRow("negative") << qint64(-5) << 0;
    QTest::newRow("too large") << qint64(3) << 2;
    // Catches narrowing before clamping: cut to 32 bits this value would be -1 and give index 0
    // instead of 2.
    QTest::newRow("huge") << std::numeric_limits<qint64>::max() << 2;
}

void TestBoardPlacement::clampedSizeIndex()
{
    QFETCH(qint64, stored);
    QFETCH(int, index);
    QCOMPARE(BoardPlacement::clampedSizeIndex(stored), index);
}

void TestBoardPlacement::origin_data()
{
    QTest::addColumn<BoardPlacement::Inputs>("in");
    QTest::addColumn<QPointF>("origin");

    BoardPlacement::Inputs none = inputs();
    none.geometry.reset();
    QTest::newRow("no geometry") << none << QPointF(200, 80);
    // The board starts 10 points right of the dock's left end and 1 above its ground line: 394 +
    // 10 and 50 + 1.
    QTest::newRow("dock default: beside the dock's left end, on its top") << inputs() << QPointF(404, 51);
    BoardPlacement::Inputs left = inputs();
    // -20 + 10 would be -10, off the screen, so the minimum of 4 applies.
    left.geometry = dock(-20);
    QTest::newRow("dock at the left edge: 4 points in") << left << QPointF(4, 51);
    // Beside a dock that ends near the right edge the board stays wholly on
    // the screen, its controls (within its width) with it.
    BoardPlacement::Inputs fits = inputs();
    // 1180 + 10 + 250 is exactly 1440: the last place that needs no pulling back.
    fits.geometry = dock(1180);
    QTest::newRow("dock default just fits") << fits << QPointF(1190, 51);
    BoardPlacement::Inputs right = inputs();
    // 1310 + 10 would put the right edge at 1570, so x drops to 1190. The height still follows
    // this dock's ground line, 62 + 1.
    right.geometry = dock(1310, 62);
    QTest::newRow("dock at the right end: pulled back") << right << QPointF(1440 - 250, 63);
    BoardPlacement::Inputs rightLarge = inputs(8, 2);
    // The limit depends on the zoomed width: 1244 is too far right for a board 437.5 wide, which
    // ends up at 1002.5.
    rightLarge.geometry = dock(1234, 32);
    QTest::newRow("large, dock at the right end: pulled back") << rightLarge << QPointF(1440 - 437.5, 33);

    // Marks the board as being on the chosen display unless told otherwise, since a dragged
    // position counts only there.
    const auto custom = [](QPointF at, int size = 0, bool onChosen = true) {
        BoardPlacement::Inputs in = inputs(4, size);
        in.customOrigin = at;
        in.isOnChosenDisplay = onChosen;
        return in;
    };
    QTest::newRow("dragged") << custom({700, 300}) << QPointF(700, 300);
    QTest::newRow("dragged below 0") << custom({-30, -1}) << QPointF(0, 0);
    QTest::newRow("dragged past the right edge") << custom({5000, 10}) << QPointF(1440 - 250, 10);
    QTest::newRow("large, past the right edge") << custom({5000, 10}, 2) << QPointF(1440 - 437.5, 10);
    // At the top 24 points stay free above the board, so y is held at 749.24; the other three
    // edges have no such margin.
    QTest::newRow("dragged past the top") << custom({10, 5000}) << QPointF(10, 900 - 126.76 - 24);
    QTest::newRow("chosen display gone: dock default") << custom({700, 300}, 0, false) << QPointF(404, 51);
    // One bad coordinate discards the whole position: the valid 300 is not kept as the height.
    QTest::newRow("not finite: dock default") << custom({notANumber, 300}) << QPointF(404, 51);
    // An infinite value is not treated as a very large one: 5000 above is clamped to the top, this
    // goes back to the dock.
    QTest::newRow("infinite: dock default") << custom({10, infinity}) << QPointF(404, 51);
}

void TestBoardPlacement::origin()
{
    QFETCH(BoardPlacement::Inputs, in);
    QFETCH(QPointF, origin);
    QCOMPARE(BoardPlacement::boardOrigin(in), origin);
}

void TestBoardPlacement::fullScreen()
{
    BoardPlacement::Inputs in = inputs(4, 0);
    // Full screen sets both zoom and origin by itself: the small size index and the position (10,
    // 10) leave no trace in the expected values.
    in.isFullScreen = true;
    in.customOrigin = QPointF(10, 10);
    // min(0.62 × 1440 / 250, 0.56 × 900 / 126.76): the width decides.
    const double zoom = 0.62 * 1440 / 250;
    // The width allows 3.5712 and the height about 3.976, so the smaller one is used.
    QCOMPARE(BoardPlacement::boardZoom(in), zoom);
    // Centred across, x is 273.6. The height is centred and raised by 60, about 283.7 here, so the
    // lower limit of 200 does not come into play.
    QCOMPARE(BoardPlacement::boardOrigin(in),
             QPointF((1440 - 250 * zoom) / 2, std::max(200.0, (900 - 126.76 * zoom) / 2 + 60)));
}

void TestBoardPlacement::snap_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("placed");
    // The dock's ground line is 50: its top, where the board rests, is 51.
    QTest::newRow("11.9 above: snaps") << 51 + 11.9 << 51.0;
    // The range is open: a distance of exactly 12 does not snap. 51 and 63 are exact as doubles,
    // so no rounding blurs this boundary.
    QTest::newRow("12 above: stays") << 51 + 12.0 << 63.0;
    QTest::newRow("11.9 below: snaps") << 51 - 11.9 << 51.0;
    QTest::newRow("12 below: stays") << 51 - 12.0 << 39.0;
    QTest::newRow("on it") << 51.0 << 51.0;
}

void TestBoardPlacement::snap()
{
    QFETCH(double, y);
    QFETCH(double, placed);
    // The second argument is the ground line, 50, not the resting height of 51 that the result
    // snaps to.
    QCOMPARE(BoardPlacement::snappedY(y, 50), placed);
}

void TestBoardPlacement::storedOrigin_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<std::optional<QPointF>>("origin");

    QTest::newRow("nothing stored") << QByteArray() << std::optional<QPointF>();
    QTest::newRow("both") << QByteArray("boardX=412.5\nboardY=80\n") << std::optional(QPointF(412.5, 80));
    // x decides whether there is a position at all; a missing y is filled in with 0.
    QTest::newRow("no y reads as 0") << QByteArray("boardX=300\n") << std::optional(QPointF(300, 0));
    QTest::newRow("y alone is no position") << QByteArray("boardY=300\n") << std::optional<QPointF>();
    // The file is text anyone can edit: what is no finite number is no position.
    QTest::newRow("x nan") << QByteArray("boardX=nan\nboardY=80\n") << std::optional<QPointF>();
    QTest::newRow("x inf") << QByteArray("boardX=inf\nboardY=80\n") << std::optional<QPointF>();
    // A y that is present but not finite is different from a missing one: it voids the position
    // instead of reading as 0.
    QTest::newRow("y -inf") << QByteArray("boardX=10\nboardY=-inf\n") << std::optional<QPointF>();
    QTest::newRow("x text") << QByteArray("boardX=left\n") << std::optional<QPointF>();
    // Beyond the range of a double, whose largest value is about 1.8e308, so it cannot give a
    // finite number.
    QTest::newRow("x huge") << QByteArray("boardX=1e999\n") << std::optional<QPointF>();
}

void TestBoardPlacement::storedOrigin()
{
    QFETCH(QByteArray, settings);
    QFETCH(std::optional<QPointF>, origin);
    // A file of its own per row: QSettings keeps a parsed file while its size
    // and time stamp look unchanged, and two rows can write files of one size
    // within the same second.
    static int row = 0;
    // The counter is static because QTest calls this function anew for each data row; a local one
    // would give every row the same file.
    const Defaults defaults(QStringLiteral("velbo-placement-test-%1").arg(++row));
    QFile file(defaults.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written as raw text, so that values like "left" or "1e999" reach the reader just as given.
    // QSettings finds keys without a group under [General].
    file.write("[General]\n" + settings);
    // QFile buffers what is written; closing it puts the text on disk before storedOrigin() reads
    // it.
    file.close();
    QCOMPARE(BoardPlacement::storedOrigin(defaults), origin);
}

QTEST_GUILESS_MAIN(TestBoardPlacement)
#include "tst_boardplacement.moc"
