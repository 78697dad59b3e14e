/*
 * Composes the link picture from back to front: a near-black ground, the board drawn by
 * BoardRenderer, the mark as light squares, and for the preview a tram with its shadow. The mark
 * is worked out in dot units with y down; dotRect alone turns dots into points with y up. The
 * board picture and those squares are positioned by the same constants, so scale, offsets and dot
 * sizes have to change together. drawLinkBoard stops before the tram, which lets a caller reuse
 * its result as a background; linkPreview adds the tram and writes the PNG.
 */
#include "LinkBoard.h"

#include "ArtPreview.h"
#include "BoardRenderer.h"
#include "SafePng.h"
#include "TramArt.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <cmath>

namespace LinkBoard {
namespace {

const QString tramFamily = QStringLiteral("tram_tatra_t3_classic");

// The board fills the picture's height (630 / 126.76, a four-row board) and is
// centred, cut at the left and right edges.
constexpr double boardScale = 4.970022088987062;
// Half the overhang, negative: (1200 - 1242.5055) / 2 = -21.2528.
constexpr double boardLeft = -21.25276112338281;
constexpr double boardWidth = 1242.5055222467656;

// The board's bezel, dot pitch and dot size at that scale, so that the mark
// falls on the board's own grid.
constexpr double bezel = 39.7601767118965;
// The dot sits in the middle of its cell: (7.7532 - 6.3577) / 2 gives the inset of 0.6978.
constexpr double pitch = 7.753234458819818;
constexpr double dotSide = 6.35765225623225;
constexpr double dotInset = 0.6977911012937836;

// Where the mark is centred and how far its dots reach.
constexpr int centreColumn = 12;
constexpr int centreRow = 6;
constexpr double ringRadius = 5;

// Rows count downwards from the top bezel while the result is the square's lower left corner with
// y up, hence row + 1. Row 0 gives y = 630 - 39.76 - 7.753 + 0.698 = 583.18.
QRectF dotRect(Dot dot)
{
    return {boardLeft + bezel + dot.column * pitch + dotInset,
            pictureSize.height() - bezel - (dot.row + 1) * pitch + dotInset, dotSide, dotSide};
}

} // namespace

// Three rows are given while the last argument asks for four, the row count boardScale is worked
// out for.
BoardContent content()
{
    using Row = BoardContent::Row;
    return BoardContent(
        QStringLiteral("Velbo for Linux"), std::nullopt,
        {Row{QStringLiteral("1"), QStringLiteral("Departures on the panel"), QStringLiteral("<1"), false},
         Row{QStringLiteral("2"), QStringLiteral("Trams roll in on time"), QStringLiteral("2"), false},
         Row{QStringLiteral("3"), QStringLiteral("Buses, metro, trains"), QStringLiteral("4"), false}},
        QString(), QString(), 4);
}

std::array<QPointF, 4> arrow(bool ring)
{
    const double s = ring ? 3.6 : 5.6;
    // Shifts the shape so that its extent is even about the centre. With the ring s = 3.6 and e =
    // 0.27, and both x and y run from -3.87 to 3.87; without it they reach 6.02.
    const double e = 0.075 * s;
    return {QPointF(s + e, -s - e), QPointF(e - 1.15 * s, -e), QPointF(e - 0.3 * s, 0.3 * s - e),
            QPointF(e, 1.15 * s - e)};
}

double coverage(const std::array<QPointF, 4> &polygon, double x, double y)
{
    int inside = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            // Samples lie at the centres of a 6 x 6 grid over the unit cell, from -0.417 to +0.417
            // around the dot, so none falls on the cell's border.
            const double px = x - 0.5 + (i + 0.5) / 6;
            const double py = y - 0.5 + (j + 0.5) / 6;
            bool in = false;
            // Starting previous at the last corner closes the polygon.
            for (size_t k = 0, previous = polygon.size() - 1; k < polygon.size(); previous = k++) {
                const QPointF a = polygon[k];
                const QPointF b = polygon[previous];
                // The first test passes only for edges whose ends differ in y, so the division
                // after it cannot be by zero. A corner level with the sample counts for one side
                // only, which keeps the parity right.
                if ((a.y() > py) != (b.y() > py) && px < (b.x() - a.x()) * (py - a.y()) / (b.y() - a.y()) + a.x())
                    in = !in;
            }
            inside += in ? 1 : 0;
        }
    }
    return inside / 36.0;
}

std::vector<Dot> litDots(bool ring)
{
    const std::array<QPointF, 4> polygon = arrow(ring);
    std::vector<Dot> dots;
    // The scan spans 7 rows and 9 columns either side of the centre, enough for the ring (5.5) and
    // the larger arrow (6.02). A larger shape needs wider bounds or it is cut off.
    for (int r = -1; r <= 13; ++r) {
        for (int c = 3; c <= 21; ++c) {
            const double x = c - centreColumn;
            const double y = r - centreRow;
            const bool onRing = ring && std::abs(std::hypot(x, y) - ringRadius) < 0.5;
            // With 36 samples, 0.45 means at least 17 inside: 17/36 = 0.472, while 16/36 = 0.444
            // stays dark. On the ring, offset (3, 4) is lit at distance 5, and (4, 4) is not at
            // 5.66.
            if (onRing || coverage(polygon, x, y) >= 0.45)
                dots.push_back({c, r});
        }
    }
    return dots;
}

QImage tramPicture(double doors, double height)
{
    const double scale = height / TramArt::size(tramFamily).height();
    return TramArt::image(tramFamily, QString(), QStringLiteral("Velbo"), std::nullopt, doors, true, scale,
                          std::nullopt);
}

QSizeF tramSize(double height)
{
    const QSizeF size = TramArt::size(tramFamily);
    return {size.width() * height / size.height(), height};
}

void setTramShadow(Canvas::Context &context)
{
    context.setShadow(QPointF(0, 0), tramShadowBlur, Canvas::white(0, 0.9));
}

} // namespace LinkBoard

namespace ArtPreview {

void drawLinkBoard(Canvas::Context &context, bool ring)
{
    using namespace LinkBoard;
    context.setFillColor(Canvas::srgb(0.04, 0.04, 0.04));
    context.fillRect(QRectF(QPointF(0, 0), QSizeF(pictureSize)));

    const QImage board = BoardRenderer::image(content(), boardScale);
    // Without a board picture the ground and the mark are still drawn.
    if (!board.isNull())
        context.drawImage(board, QRectF(boardLeft, 0, boardWidth, pictureSize.height()));

    std::vector<QRectF> squares;
    for (const Dot dot : litDots(ring))
        squares.push_back(dotRect(dot));
    context.setFillColor(Canvas::srgb(1.0, 0.99, 0.93));
    context.fillRects(squares);
}

bool linkPreview(const QString &path, double tramHeight, bool ring)
{
    // The context lives in the inner block, so painting has ended before the bitmap is written.
    std::optional<QImage> bitmap = Canvas::Bitmap::create(LinkBoard::pictureSize);
    if (!bitmap)
        return false;
    {
        Canvas::Context context(*bitmap);
        drawLinkBoard(context, ring);
        const QImage tram = LinkBoard::tramPicture(1, tramHeight);
        if (!tram.isNull()) {
            // Save and restore confine the shadow to the tram.
            context.save();
            LinkBoard::setTramShadow(context);
            context.drawImage(tram, QRectF(QPointF(18, 0), LinkBoard::tramSize(tramHeight)));
            context.restore();
        }
    }
    return SafeFile::writePng(path, *bitmap);
}

} // namespace ArtPreview
