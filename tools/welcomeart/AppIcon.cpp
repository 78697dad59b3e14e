/*
 * Draws one icon design two ways: as a bitmap through a Canvas context and as SVG text. Both take
 * their squares, colours and dots from the constants below, laid out in a 512-unit square with y
 * running down. dots() samples the link board's arrow at each grid position and sorts the
 * positions into lit and unlit, while solidArrow() scales the same outline for small bitmaps. The
 * glow round the lit dots exists only in the bitmap.
 */
#include "AppIcon.h"

#include "LinkBoard.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <QTextStream>

#include <array>
#include <vector>

namespace {

// All geometry in the icon's square, y down as in SVG.
const QRectF body(24, 24, 464, 464);
constexpr double bodyRadius = 104;
const QRectF panel(64, 64, 384, 384);
constexpr double panelRadius = 56;
// A square grid of dots over the panel, the mark centred on it.
constexpr int gridDots = 17;
// Dividing by one more than the dot count leaves a full pitch between the outermost dot centres
// and the panel's edge: 384 / 18 is 21.33, so the first centre lies at 64 + 21.33 = 85.33.
constexpr double pitch = 384.0 / (gridDots + 1);
constexpr double dotSide = pitch * 0.82;
// The arrow's visual centre sits left of and below its origin.
constexpr double markShiftX = 0.6;
constexpr double markShiftY = 0.6;

const QColor bodyTop = Canvas::rgb255(56, 59, 66);
const QColor bodyBottom = Canvas::rgb255(18, 19, 22);
const QColor panelColour = Canvas::rgb255(7, 7, 8);
const QColor unlit = Canvas::rgb255(31, 29, 26);
const QColor lit = Canvas::srgb(1.0, 0.99, 0.93);

QPointF gridCentre()
{
    return panel.center();
}

// The dot of grid column c and row r, counted from the grid's centre.
QRectF dotRect(int c, int r)
{
    const QPointF centre = gridCentre() + QPointF(c * pitch, r * pitch);
    return {centre.x() - dotSide / 2, centre.y() - dotSide / 2, dotSide, dotSide};
}

// Each of the 17 x 17 = 289 dots is in exactly one list. The fields share their names with the
// colours above but hold rectangles.
struct Dots
{
    std::vector<QRectF> unlit;
    std::vector<QRectF> lit;
};

Dots dots()
{
    // The link board's mark without its ring, on the icon's own grid.
    const std::array<QPointF, 4> arrow = LinkBoard::arrow(false);
    Dots result;
    const int half = gridDots / 2;
    for (int r = -half; r <= half; ++r) {
        for (int c = -half; c <= half; ++c) {
            // Moving the sample point back by the shift moves the mark forward by it, right and
            // up: the centre dot reads the arrow at (-0.6, 0.6). solidArrow() applies the opposite
            // signs to the points themselves, so the two must change together.
            const bool on = LinkBoard::coverage(arrow, c - markShiftX, r + markShiftY) >= 0.45;
            (on ? result.lit : result.unlit).push_back(dotRect(c, r));
        }
    }
    return result;
}

std::array<QPointF, 4> solidArrow()
{
    // The shift is in grid steps, so it is added before scaling by the pitch. The arrow's origin
    // lands at 256 + 0.6 * 21.33 = 268.8 across and 243.2 down.
    std::array<QPointF, 4> points = LinkBoard::arrow(false);
    for (QPointF &p : points)
        p = gridCentre() + (p + QPointF(markShiftX, -markShiftY)) * pitch;
    return points;
}

// HexRgb drops the alpha, so a translucent colour needs its opacity written as a separate
// attribute.
QString colour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

QImage AppIcon::render(int pixels)
{
    std::optional<QImage> image = Canvas::Bitmap::create(pixels, pixels);
    if (!image)
        return {};
    image->fill(Qt::transparent);
    {
        // The scale maps the 512 units to the bitmap, 0.5 at 256 pixels. The inner block ends the
        // context before the image is returned.
        Canvas::Context context(*image, pixels / side);
        // Draw in the SVG's y-down square.
        context.concat(QTransform(1, 0, 0, -1, 0, side));

        // The clip is undone before the edge is stroked, so it shapes the gradient alone.
        context.save();
        context.clip(Canvas::Path::roundedRect(body, bodyRadius, Canvas::RadiusRule::Uniform));
        context.drawLinearGradient(Canvas::Gradient{{0, bodyTop}, {1, bodyBottom}}, body.topLeft(), body.bottomLeft());
        context.restore();
        context.setStrokeColor(Canvas::white(1, 0.10));
        // At small sizes the edge is one pixel wide whatever the scale: at 16 pixels, 512 / 16 =
        // 32 units.
        context.setLineWidth(pixels <= solidUpTo ? side / pixels : 4);
        context.strokePath(
            Canvas::Path::roundedRect(body.adjusted(2, 2, -2, -2), bodyRadius - 2, Canvas::RadiusRule::Uniform));

        context.setFillColor(panelColour);
        context.fillPath(Canvas::Path::roundedRect(panel, panelRadius, Canvas::RadiusRule::Uniform));

        if (pixels <= solidUpTo) {
            const std::array<QPointF, 4> arrow = solidArrow();
            context.setFillColor(lit);
            context.fillPath(Canvas::Path::polygon(arrow));
        } else {
            // The corner dots' outer corners reach past the panel's rounding, so they are cut
            // here, as is the glow. Nothing is drawn afterwards, so the clip is not restored.
            context.clip(Canvas::Path::roundedRect(panel, panelRadius, Canvas::RadiusRule::Uniform));
            const Dots grid = dots();
            context.setFillColor(unlit);
            context.fillRects(grid.unlit);
            // Set after the unlit dots are filled, so that only the lit ones glow. The blur grows
            // with the icon, from 1 at 64 pixels to 8 at 512.
            context.setShadow(QPointF(0, 0), pixels / 64.0, Canvas::srgb(1.0, 0.85, 0.55, 0.7));
            context.setFillColor(lit);
            context.fillRects(grid.lit);
        }
    }
    return *image;
}

QString AppIcon::svg()
{
    QString text;
    QTextStream out(&text);
    // The replace at the end of svg() searches for the exact text this writes for a dot, so its
    // attribute order and two decimals must stay in step with it.
    const auto rect = [&out](const QRectF &r, double radius, const QString &fill) {
        out << QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                   .arg(r.x(), 0, 'f', 2)
                   .arg(r.y(), 0, 'f', 2)
                   .arg(r.width(), 0, 'f', 2)
                   .arg(r.height(), 0, 'f', 2)
                   .arg(radius, 0, 'f', 2)
                   .arg(fill);
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"body\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << colour(bodyTop) << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << colour(bodyBottom) << "\"/>\n"
        << "    </linearGradient>\n"
        << "  </defs>\n";
    rect(body, bodyRadius, QStringLiteral("url(#body)"));
    // These numbers are body inset by 2, with radius 104 - 2, written out by hand as the panel's
    // clip path is below. A change to the constants has to be repeated in both.
    out << QStringLiteral("  <rect x=\"26\" y=\"26\" width=\"460\" height=\"460\" rx=\"102\" fill=\"none\" "
                          "stroke=\"#ffffff\" stroke-opacity=\"0.1\" stroke-width=\"4\"/>\n");
    rect(panel, panelRadius, colour(panelColour));
    const Dots grid = dots();
    out << "  <clipPath id=\"panel\"><rect x=\"64\" y=\"64\" width=\"384\" height=\"384\" rx=\"56\"/></clipPath>\n"
        << "  <g fill=\"" << colour(unlit) << "\" clip-path=\"url(#panel)\">\n";
    for (const QRectF &r : grid.unlit)
        rect(r, 0, QString()); // filled by the group
    out << "  </g>\n  <g fill=\"" << colour(lit) << "\">\n";
    for (const QRectF &r : grid.lit)
        rect(r, 0, QString());
    out << "  </g>\n</svg>\n";
    // Dots take their group's fill.
    text.replace(QStringLiteral(" rx=\"0.00\" fill=\"\""), QString());
    return text;
}
