/*
 * Draws the overlay's LED signs, round buttons, symbols, dim pill and glint, and checks them by
 * reading their pixels back. The tests work in points with y up, as the drawing code does: single
 * spots are read through PixelProbe, and inkBounds finds the box around the pixels of one colour.
 * Expected sizes come from LEDSign, so a sign's picture is held to the same measure as the sign it
 * stands for. Most checks come in pairs, one spot that must be painted and one beside it that must
 * be empty, so that a shifted or mirrored picture fails. The forced language is the one state
 * shared between tests, and it is reset after each.
 */
#include "L.h"
#include "LEDSign.h"
#include "OverlayPictures.h"
#include "PixelProbe.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

using OverlayPictures::Symbol;

// QTest keeps the cells of its data tables by meta type, so the enum has to be known to Qt before
// it can be a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OverlayPictures::Symbol)

namespace {

// Set VELBO_PICTURES_OUT to a folder to keep the pictures for a look.
void keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELBO_PICTURES_OUT");
    // The folder must exist already, as saving creates none. A picture that can't be saved doesn't
    // fail the test.
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Each channel is the white fraction times 255, rounded: 0.115 gives 29.3, so 29, and an opacity
// of 0.95 gives 242.25, so 242.
const QColor unlit(29, 29, 29);                  // a sign's unlit dots, white 0.115
const QColor buttonFill(18, 18, 18, 242);        // white 0.07 at 0.95
const QColor pillDimmedFill(235, 235, 235, 247); // white 0.92 at 0.97
const QColor rim(82, 82, 82);                    // white 0.32

bool isTransparent(const QColor &c)
{
    // Alpha must be exactly zero: even the faintest antialiased edge counts as painted.
    return c.alpha() == 0;
}

// The icon frames, points, y up inside the 20-point button.
QRectF iconFrame(Symbol symbol)
{
    // Each frame is centred on the button's middle at 10, 10: 5.5 + 9 / 2, 5 + 10 / 2 and 4.5 + 11
    // / 2 all give 10.
    switch (symbol) {
    case Symbol::close:
        return {5.5, 5.5, 9, 9};
    case Symbol::enterFullScreen:
    case Symbol::leaveFullScreen:
        return {5, 5, 10, 10};
    default:
        return {4.5, 4.5, 11, 11};
    }
}

// The bounding box, in points y up, of the pixels matching `ink` inside the
// points rectangle `within`.
template<typename Ink>
QRectF inkBounds(const QImage &image, double scale, const QRectF &within, Ink ink)
{
    const PixelProbe probe(image, scale);
    QRectF found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Image rows run down while points run up, so the row is flipped. At scale 2 in an
            // image 40 pixels high, row 0 has its centre at (40 - 0.5) / 2 = 19.75 points.
            const QPointF centre((x + 0.5) / scale, (image.height() - y - 0.5) / scale);
            // The centre alone decides whether a pixel is inside, so the box found may reach up to
            // half a pixel past `within`. The colour handed to `ink` is not premultiplied: a half
            // transparent white still reads as white, with a lower alpha.
            if (!within.contains(centre) || !ink(image.pixelColor(x, y)))
                continue;
            const QRectF pixel(x / scale, (image.height() - y - 1) / scale, 1 / scale, 1 / scale);
            found = found.isNull() ? pixel : found.united(pixel);
        }
    }
    // Null when no pixel matched. Callers check this before they trust the edges, or use it to
    // prove that a colour is absent.
    return found;
}

} // namespace

class TestOverlayPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void delayText_data();
    void delayText();
    void signFollowsTheLedSign_data();
    void signFollowsTheLedSign();
    void fullScreenSignHasMorePixels();
    void signPixels();
    void detailAloneStillShows();
    void roundButton_data();
    void roundButton();
    void symbolShapes_data();
    void symbolShapes();
    void symbolFitsItsSquare_data();
    void symbolFitsItsSquare();
    void dimButton_data();
    void dimButton();
    void glintImage();
};

void TestOverlayPictures::cleanup()
{
    // QTest runs this after every row, a failed one too, so the language that delayText forces
    // can't reach the tests after it.
    L::overrideForTesting(std::nullopt);
}

void TestOverlayPictures::delayText_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<bool>("slipped");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    // The rows cross both flags: the plus sign goes with a slipped delay, the word with the
    // language.
    QTest::newRow("reported, English") << false << false << 4 << QStringLiteral("Delay 4 min");
    QTest::newRow("slipped, English") << false << true << 2 << QStringLiteral("Delay +2 min");
    QTest::newRow("slipped, Czech") << true << true << 12 << QStringLiteral("Zpoždění +12 min");
    QTest::newRow("reported, Czech") << true << false << 1 << QStringLiteral("Zpoždění 1 min");
}

void TestOverlayPictures::delayText()
{
    QFETCH(bool, czech);
    QFETCH(bool, slipped);
    QFETCH(int, minutes);
    QFETCH(QString, text);
    // Has to come before the call below, which takes no language of its own.
    L::overrideForTesting(czech);
    QCOMPARE(OverlayPictures::delayText(slipped, minutes), text);
}

void TestOverlayPictures::signFollowsTheLedSign_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("hasPicture");
    QTest::newRow("delay") << QStringLiteral("Delay 4 min") << QString() << true;
    QTest::newRow("hover label") << QStringLiteral("22  Bílá Hora") << QStringLiteral("T3R.P 8401") << true;
    QTest::newRow("no dots") << QString() << QString() << false;
    // The text isn't empty, yet no picture is expected: what counts is whether there is anything
    // to light, not the length of the string.
    QTest::newRow("no glyphs") << QStringLiteral("\U0001F68B") << QString() << false;
}

void TestOverlayPictures::signFollowsTheLedSign()
{
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(bool, hasPicture);
    const double scale = 2;
    const OverlayPictures::Sign sign = OverlayPictures::sign(text, LEDSign::amber(), detail, scale);
    // Checked for the rows without a picture too. The bounds cover the main text alone; a detail
    // widens the image but not this box.
    QCOMPARE(sign.bounds, LEDSign::size(text, 1.75, false));
    QCOMPARE(sign.image.isNull(), !hasPicture);
    if (!hasPicture)
        return;
    keep(sign.image, QStringLiteral("sign-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

    // The picture lies at the box's lower left and is as large as its pixels.
    QCOMPARE(sign.image.devicePixelRatio(), scale);
    QCOMPARE(sign.imageRect.topLeft(), QPointF(0, 0));
    // The rectangle comes from the whole pixels, not from the bounds, so the picture is shown
    // without being resampled.
    QCOMPARE(sign.imageRect.size(), QSizeF(sign.image.size()) / scale);
    const double width =
        detail.isEmpty() ? sign.bounds.width() : sign.bounds.width() + 4 + LEDSign::size(detail, 1.4, false).width();
    // A part of a pixel takes a whole one: a width of 50.3 points at scale 2 is 100.6 pixels, so
    // 101, and the picture then spans 50.5 points.
    QCOMPARE(sign.image.width(), int(std::ceil(width * scale)));
    // The main sign alone sets the height, so the detail plate has to fit within it.
    QCOMPARE(sign.image.height(), int(std::ceil(sign.bounds.height() * scale)));
}

void TestOverlayPictures::fullScreenSignHasMorePixels()
{
    const QString text = QStringLiteral("Zpoždění +12 min");
    const QString detail = QStringLiteral("15T 9301");
    const OverlayPictures::Sign window = OverlayPictures::sign(text, OverlayPictures::delayRed(), detail, 2);
    const OverlayPictures::Sign full = OverlayPictures::sign(text, OverlayPictures::delayRed(), detail, 3);
    // Bounds are in points and must not change with the scale, or the sign would move on going
    // full screen.
    QCOMPARE(full.bounds, window.bounds);
    // Both widths are rounded up on their own. For w points the larger lies from 3w to under 3w +
    // 1, and 1.5 times the smaller from 3w to under 3w + 1.5, so they differ by less than 1.5.
    QVERIFY(std::abs(full.image.width() - 1.5 * window.image.width()) <= 1.5);
    QVERIFY(std::abs(full.image.height() - 1.5 * window.image.height()) <= 1.5);
    QCOMPARE(full.image.devicePixelRatio(), 3.0);
    // Rounding up adds less than a third of a point at scale 3 and less than half at scale 2, so
    // half a point bounds the difference.
    QVERIFY(std::abs(full.imageRect.width() - window.imageRect.width()) <= 0.5);
}

void TestOverlayPictures::signPixels()
{
    // Fine enough that a dot's centre pixel lies wholly inside the dot.
    const double scale = 4;
    const QString text = QStringLiteral("22  Bílá Hora");
    const QString detail = QStringLiteral("T3R.P 8401");
    const OverlayPictures::Sign sign = OverlayPictures::sign(text, LEDSign::amber(), detail, scale);
    const PixelProbe probe(sign.image, scale);
    const double w = sign.bounds.width();
    const double h = sign.bounds.height();
    const QSizeF detailSize = LEDSign::size(detail, 1.4, false);
    const double detailX = w + 4;
    // The detail plate is the lower of the two and centred, so this is the strip left free below
    // it, and as much is left above.
    const double detailY = (h - detailSize.height()) / 2;

    // Main plate with its corners rounded away.
    VELBO_COMPARE_COLOR(probe.at(0.875, h / 2), unlit, 2);
    QVERIFY(isTransparent(probe.at(0.25, 0.25)));
    QVERIFY(isTransparent(probe.at(w - 0.25, h - 0.25)));
    QVERIFY(!isTransparent(probe.at(3, 3)));
    const auto amber = [](const QColor &c) { return PixelProbe::near(c, LEDSign::amber(), 3); };
    const QRectF lit = inkBounds(sign.image, scale, QRectF(0, 0, w, h), amber);
    QVERIFY(!lit.isNull());
    // The lit dots keep 6 * 1.75 = 10.5 points from either end of the plate; the 0.01 only takes
    // up rounding.
    QVERIFY(lit.left() >= 6 * 1.75 - 0.01 && lit.right() <= w - 6 * 1.75 + 0.01);

    // The gap, then the detail plate, centred on the main one and in its own colour.
    QVERIFY(isTransparent(probe.at(w + 2, h / 2)));
    // 0.7 is half of 1.4, as 0.875 is half of 1.75 on the main plate: both spots fall in the first
    // column of dots, which the text leaves unlit.
    VELBO_COMPARE_COLOR(probe.at(detailX + 0.7, h / 2), unlit, 2);
    // One point beyond the detail plate, below and then above, is empty while one point inside is
    // painted. Together they pin its height and its centring.
    QVERIFY(isTransparent(probe.at(detailX + detailSize.width() / 2, detailY - 1)));
    QVERIFY(isTransparent(probe.at(detailX + detailSize.width() / 2, detailY + detailSize.height() + 1)));
    QVERIFY(!isTransparent(probe.at(detailX + detailSize.width() / 2, detailY + 1)));
    const auto detailInk = [](const QColor &c) { return PixelProbe::near(c, OverlayPictures::detailColour(), 3); };
    const QRectF detailLit = inkBounds(sign.image, scale, QRectF(w, 0, sign.imageRect.width() - w, h), detailInk);
    QVERIFY(!detailLit.isNull());
    QVERIFY(detailLit.left() >= detailX + 6 * 1.4 - 0.6);
    // The same search with the main text's colour must come back empty, or the detail was drawn in
    // amber.
    QVERIFY(inkBounds(sign.image, scale, QRectF(w, 0, sign.imageRect.width() - w, h), amber).isNull());
}

void TestOverlayPictures::detailAloneStillShows()
{
    // The box keeps the size of an empty sign; the detail beside it shows.
    const OverlayPictures::Sign sign = OverlayPictures::sign(QString(), LEDSign::amber(), QStringLiteral("T6A5"), 2);
    QCOMPARE(sign.bounds, LEDSign::size(QString(), 1.75, false));
    // Differs from the "no dots" row, where the detail is empty as well and no picture is made.
    QVERIFY(!sign.image.isNull());
    const PixelProbe probe(sign.image, 2);
    // An empty text gets no plate, but its box still takes up its width: the detail starts 4
    // points beyond it.
    QVERIFY(isTransparent(probe.at(sign.bounds.width() / 2, sign.bounds.height() / 2)));
    VELBO_COMPARE_COLOR(probe.at(sign.bounds.width() + 4 + 0.7, sign.bounds.height() / 2), unlit, 2);
}

void TestOverlayPictures::roundButton_data()
{
    QTest::addColumn<Symbol>("symbol");
    QTest::newRow("magnifying glass") << Symbol::magnifyingGlass;
    QTest::newRow("enter full screen") << Symbol::enterFullScreen;
    QTest::newRow("leave full screen") << Symbol::leaveFullScreen;
    QTest::newRow("switch platform") << Symbol::switchPlatform;
    QTest::newRow("gear") << Symbol::gear;
    QTest::newRow("close") << Symbol::close;
}

void TestOverlayPictures::roundButton()
{
    QFETCH(Symbol, symbol);
    const double scale = 2;
    const QImage button = OverlayPictures::roundButton(symbol, scale);
    keep(button, QStringLiteral("button-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QCOMPARE(button.size(), QSize(40, 40));
    QCOMPARE(button.devicePixelRatio(), scale);

    const PixelProbe probe(button, scale);
    VELBO_COMPARE_COLOR(probe.at(10, 19.7), rim, 6);
    VELBO_COMPARE_COLOR(probe.at(0.3, 10), rim, 6);
    // Both spots lie between the rim and the icon: the largest icon frame runs from 4.5 to 15.5,
    // so no symbol can cover them.
    VELBO_COMPARE_COLOR(probe.at(10, 2.5), buttonFill, 2);
    VELBO_COMPARE_COLOR(probe.at(17.5, 10), buttonFill, 2);
    // The corner is 9.5 * 1.41, about 13.4 points, from the middle, well outside a circle of
    // radius 10.
    QVERIFY(isTransparent(probe.at(0.5, 0.5)));
    QVERIFY(isTransparent(probe.at(19.5, 19.5)));

    // The white symbol: only inside its frame (its edge pixels included),
    // and filling it at least one way.
    const QRectF frame = iconFrame(symbol);
    // The threshold lies between the rim's 82 and white's 255. It has to keep the rim out, since
    // the corners of the square searched below reach past the circle.
    const auto white = [](const QColor &c) { return c.red() > 120 && c.alpha() > 200; };
    const QRectF ink = inkBounds(button, scale, QRectF(1.5, 1.5, 17, 17), white);
    QVERIFY(!ink.isNull());
    // Half a point is one pixel at scale 2, the room an antialiased edge may take.
    QVERIFY2(
        frame.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink),
        qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    // One direction is enough, as a symbol need not be square. In an 11-point frame the ink must
    // span at least 9.5 points.
    QVERIFY(ink.width() >= frame.width() - 1.5 || ink.height() >= frame.height() - 1.5);
}

void TestOverlayPictures::symbolShapes_data()
{
    // Points as fractions of the symbol's square, y up; white or empty there.
    QTest::addColumn<Symbol>("symbol");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("ink");
    // The two full screen symbols are asked about the same points, 0.1 and 0.43 across at 0.75 up,
    // with opposite answers, so exchanging them can't pass.
    QTest::newRow("enter: head in the top-left corner") << Symbol::enterFullScreen << QPointF(0.1, 0.75) << true;
    QTest::newRow("enter: nothing next to the middle") << Symbol::enterFullScreen << QPointF(0.43, 0.75) << false;
    QTest::newRow("enter: head in the bottom-right corner") << Symbol::enterFullScreen << QPointF(0.9, 0.25) << true;
    QTest::newRow("leave: corner empty") << Symbol::leaveFullScreen << QPointF(0.1, 0.75) << false;
    QTest::newRow("leave: head near the middle") << Symbol::leaveFullScreen << QPointF(0.43, 0.75) << true;
    QTest::newRow("leave: lower head near the middle") << Symbol::leaveFullScreen << QPointF(0.57, 0.25) << true;
    // Each head is checked along with its mirror image on the other side, so a flipped symbol
    // fails.
    QTest::newRow("switch: upper head on the left") << Symbol::switchPlatform << QPointF(0.2, 0.82) << true;
    QTest::newRow("switch: no upper head on the right") << Symbol::switchPlatform << QPointF(0.8, 0.82) << false;
    QTest::newRow("switch: lower head on the right") << Symbol::switchPlatform << QPointF(0.8, 0.18) << true;
    QTest::newRow("switch: no lower head on the left") << Symbol::switchPlatform << QPointF(0.2, 0.18) << false;
    QTest::newRow("gear: hole") << Symbol::gear << QPointF(0.5, 0.5) << false;
    QTest::newRow("gear: body") << Symbol::gear << QPointF(0.5, 0.72) << true;
    QTest::newRow("gear: top tooth") << Symbol::gear << QPointF(0.5, 0.92) << true;
    // 0.383 and 0.924 are the sine and cosine of 22.5 degrees: the point lies that far round from
    // the top tooth, 0.44 from the middle, at about 0.669, 0.907.
    QTest::newRow("gear: between teeth") << Symbol::gear << QPointF(0.5 + 0.44 * 0.383, 0.5 + 0.44 * 0.924) << false;
    QTest::newRow("xmark: crossing") << Symbol::close << QPointF(0.5, 0.5) << true;
    QTest::newRow("xmark: between the arms") << Symbol::close << QPointF(0.5, 0.15) << false;
    QTest::newRow("glass: lens empty") << Symbol::magnifyingGlass << QPointF(0.41, 0.59) << false;
    QTest::newRow("glass: rim") << Symbol::magnifyingGlass << QPointF(0.41, 0.9) << true;
    QTest::newRow("glass: handle bottom right") << Symbol::magnifyingGlass << QPointF(0.8, 0.2) << true;
    QTest::newRow("glass: no handle bottom left") << Symbol::magnifyingGlass << QPointF(0.2, 0.2) << false;
}

void TestOverlayPictures::symbolShapes()
{
    QFETCH(Symbol, symbol);
    QFETCH(QPointF, point);
    QFETCH(bool, ink);
    const int side = 100;
    const QImage image = OverlayPictures::symbol(symbol, side);
    QCOMPARE(image.size(), QSize(side, side));
    // With the side as the scale, the whole picture is one point wide and high, so the fractions
    // serve as coordinates: 0.1, 0.75 is 10 pixels from the left and 75 up.
    const QColor c = PixelProbe(image, side).at(point);
    if (ink)
        VELBO_COMPARE_COLOR(c, QColor(Qt::white), 2);
    else
        QVERIFY2(c.alpha() < 40, qPrintable(PixelProbe::describe(c)));
}

void TestOverlayPictures::symbolFitsItsSquare_data()
{
    // The same symbols, in a column of the same name, so one added there is tested here as well.
    roundButton_data();
}

void TestOverlayPictures::symbolFitsItsSquare()
{
    QFETCH(Symbol, symbol);
    // A side of zero must give a null image, not a failure.
    QVERIFY(OverlayPictures::symbol(symbol, 0).isNull());
    for (int side : {20, 40, 160}) {
        const QImage image = OverlayPictures::symbol(symbol, side);
        keep(image,
             QStringLiteral("symbol-%1-%2")
                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))
                 .arg(side));
        // Nothing is cut at the edges: no outermost pixel is fully inked,
        // and the symbol reaches near at least two opposite edges.
        int edge = 0;
        for (int i = 0; i < side; ++i)
            edge = std::max({edge, qAlpha(image.pixel(0, i)), qAlpha(image.pixel(side - 1, i)),
                             qAlpha(image.pixel(i, 0)), qAlpha(image.pixel(i, side - 1))});
        // Antialiasing may touch the border faintly; an alpha of 200 or more there means that a
        // shape runs on past the edge.
        QVERIFY2(edge < 200, qPrintable(QStringLiteral("edge alpha %1 at %2 px").arg(edge).arg(side)));
        // At scale 1 points are pixels, so the box can be compared with the side directly: at 20
        // pixels the ink must span at least 17 one way.
        const QRectF ink =
            inkBounds(image, 1, QRectF(0, 0, side, side), [](const QColor &c) { return c.alpha() > 128; });
        QVERIFY(ink.width() >= side * 0.85 || ink.height() >= side * 0.85);
    }
}

void TestOverlayPictures::dimButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dimmed");
    QTest::newRow("Dim") << QStringLiteral("Dim") << false;
    QTest::newRow("Dim, dimmed") << QStringLiteral("Dim") << true;
    QTest::newRow("Ztlumit") << QStringLiteral("Ztlumit") << false;
    QTest::newRow("Ztlumit, dimmed") << QStringLiteral("Ztlumit") << true;
}

void TestOverlayPictures::dimButton()
{
    QFETCH(QString, text);
    QFETCH(bool, dimmed);
    const double scale = 2;
    const double width = OverlayPictures::dimButtonWidth(text);
    // A whole number of points, so that the pixel size checked below is exact, with no rounding.
    QCOMPARE(width, std::ceil(width));
    // A loose lower bound that shows the text was measured: 16 points plus 3 for each character,
    // so more than 25 for "Dim" and 37 for "Ztlumit".
    QVERIFY2(width > 16 + text.size() * 3, qPrintable(QString::number(width)));
    const QImage pill = OverlayPictures::dimButton(text, dimmed, scale);
    keep(pill, QStringLiteral("pill-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
    QCOMPARE(pill.size(), QSize(int(width * scale), 40));
    QCOMPARE(pill.devicePixelRatio(), scale);

    const PixelProbe probe(pill, scale);
    // At 4 points this is left of the rectangle searched for text, which starts at 7, so only the
    // fill shows.
    VELBO_COMPARE_COLOR(probe.at(4, 10), dimmed ? pillDimmedFill : buttonFill, 2);
    VELBO_COMPARE_COLOR(probe.at(width / 2, 19.7), rim, 6);
    VELBO_COMPARE_COLOR(probe.at(width / 2, 0.3), rim, 6);
    QVERIFY(isTransparent(probe.at(0.5, 0.5)));
    QVERIFY(isTransparent(probe.at(width - 0.5, 19.5)));

    // The text: dark on light while dimmed, light on dark otherwise, centred.
    const auto ink = [dimmed](const QColor &c) { return dimmed ? c.red() < 90 : c.red() > 190; };
    // The rectangle must stay inside the rim: on a dimmed pill the rim's red of 82 is under 90,
    // and would count as dark text and stretch the box.
    const QRectF text_ = inkBounds(pill, scale, QRectF(7, 2.5, width - 14, 15), ink);
    QVERIFY(!text_.isNull());
    QVERIFY2(std::abs(text_.center().x() - width / 2) <= 1,
             qPrintable(QStringLiteral("text centre %1 of %2").arg(text_.center().x()).arg(width)));
    QVERIFY(std::abs(text_.center().y() - 10) <= 1.5);
    QVERIFY(text_.height() >= 6 && text_.height() <= 10);
    // The text keeps 8 points clear at either end; the extra point allows for its antialiased
    // edges.
    QVERIFY(text_.width() <= width - 16 + 1);
}

void TestOverlayPictures::glintImage()
{
    const QImage &glint = OverlayPictures::glintImage();
    keep(glint, QStringLiteral("glint"));
    QCOMPARE(glint.size(), QSize(36, 36));
    // The address is compared, not the pixels: the picture is kept and handed out again, so a
    // caller may hold the reference.
    QCOMPARE(&glint, &OverlayPictures::glintImage());
    const PixelProbe probe(glint, 1);
    VELBO_COMPARE_COLOR(probe.at(18, 18), QColor(Qt::white), 0);
    VELBO_COMPARE_COLOR(probe.at(20, 18), QColor(Qt::white), 0);
    // The tips lie 13 points from the middle on either axis. They may be faint, but their colour
    // must stay pure white, without a dark fringe.
    for (QPointF tip : {QPointF(31, 18), QPointF(5, 18), QPointF(18, 31), QPointF(18, 5)}) {
        const QColor c = probe.at(tip);
        QVERIFY(c.alpha() > 60 && c.red() == 255 && c.green() == 255 && c.blue() == 255);
    }
    // Off the axes nothing is painted, neither 8 points out along a diagonal nor in the corners,
    // which tells a star from a round spot.
    for (QPointF off : {QPointF(26, 26), QPointF(10, 26), QPointF(0.5, 0.5), QPointF(35.5, 35.5)})
        QVERIFY(isTransparent(probe.at(off)));
    // Four-fold symmetric: the same under both mirrors and the transpose.
    const QImage mirrored = glint.mirrored(true, true);
    // The matrix swaps x and y, so pixel x, y lands on y, x and the size stays 36 by 36.
    QImage transposed = glint.transformed(QTransform(0, 1, 1, 0, 0, 0));
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            // Only alpha is compared, with a little room for rounding in the antialiasing.
            QVERIFY(std::abs(qAlpha(glint.pixel(x, y)) - qAlpha(mirrored.pixel(x, y))) <= 2);
            QVERIFY(std::abs(qAlpha(glint.pixel(x, y)) - qAlpha(transposed.pixel(x, y))) <= 2);
        }
    }
}

// Creates the application object before the tests run; Qt needs it to measure and draw the pill's
// text.
QTEST_MAIN(TestOverlayPictures)
#include "tst_overlaypictures.moc"
