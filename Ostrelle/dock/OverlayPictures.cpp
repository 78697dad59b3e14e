/*
 * Paints each overlay picture into a bitmap of its own, in points with y up. The scaled pictures
 * share one path: bitmapFor() allocates the pixels, a Context inside its own braces draws, and
 * finished() stamps the scale once that Context is gone. A failed allocation ends the path early
 * and leaves a null image. Symbols are drawn in a design box one unit wide that drawSymbol() fits
 * to a frame, so roundButton() and symbol() show the same shapes. A sign starts from ready-made
 * LED images and only masks and joins them.
 */
#include "OverlayPictures.h"

#include "L.h"
#include "LEDSign.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Path.h"
#include "canvas/TextPainter.h"

#include <QTransform>

#include <array>
#include <cmath>
#include <numbers>
#include <initializer_list>
#include <optional>
#include <span>

namespace OverlayPictures {
namespace {

using Canvas::Context;
using Canvas::Path;

constexpr double mainPitch = 1.75;
constexpr double detailPitch = 1.4;
constexpr double mainRadius = 6;
constexpr double detailRadius = 5;
constexpr double detailGap = 4;

constexpr double buttonSide = 20;
constexpr double buttonRadius = 10;
constexpr double pillHeight = 20;
constexpr double pillPadding = 16;
constexpr double pillFontSize = 10.5;
constexpr QRectF pillTextFrame{0, 3, 0, 14}; // width: the pill's

QImage bitmapFor(QSizeF points, double scale)
{
    // Written so that NaN fails too; infinity is caught apart, since the sizes below could not be
    // converted to int.
    if (!(scale > 0) || !std::isfinite(scale))
        return {};
    const std::optional<QImage> bitmap =
        Canvas::Bitmap::create(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)));
    if (!bitmap)
        return {};
    return *bitmap;
}

// Pictures carry their scale only once painted: a QPainter would otherwise
// scale by it a second time.
QImage finished(QImage picture, double scale)
{
    picture.setDevicePixelRatio(scale);
    return picture;
}

// The picture at its own pixel size with its lower-left corner at `origin`
// (points), masked to `plate` rounded by `radius`. Pixel for pixel, so the
// dots stay as sharp as the sign drew them.
void drawMasked(Context &context, const QImage &picture, QPointF origin, const QRectF &plate, double radius)
{
    if (picture.isNull())
        return;
    const double scale = context.baseScale();
    context.save();
    // The clip lasts until restore(), so the main plate's outline does not cut off the detail
    // drawn next.
    context.clip(Path::roundedRect(plate, radius, Canvas::RadiusRule::Uniform));
    context.drawImage(picture, QRectF(origin, QSizeF(picture.width() / scale, picture.height() / scale)));
    context.restore();
}

// ---- Symbols ----------------------------------------------------------
// Each symbol is drawn in its own design box (y up), with strokes kept inside
// the box, and the box is fitted into the frame keeping its aspect.

QSizeF designBox(Symbol symbol)
{
    // The arrows reach from 0.06 to 0.86 and half their 0.11 stroke adds 0.055 either way, so
    // 0.005 to 0.915 fits a height of 0.92.
    return symbol == Symbol::switchPlatform ? QSizeF(1, 0.92) : QSizeF(1, 1);
}

Path polyline(std::initializer_list<QPointF> points)
{
    return Path::polygon(std::span<const QPointF>(points.begin(), points.size()), false);
}

void strokeLines(Context &context, double width, std::initializer_list<Path> paths)
{
    context.setLineWidth(width);
    context.setLineCap(Canvas::LineCap::Round);
    context.setLineJoin(Canvas::LineJoin::Round);
    for (const Path &path : paths)
        context.strokePath(path);
}

// The mirror sends x to 2 × centre.x − x, so the circle lands on itself and only its direction
// changes: around 0.5, 0.67 becomes 0.33.
Path circlePath(QPointF centre, double radius, bool clockwise)
{
    const Path circle = Path::ellipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
    // Mirroring reverses the direction, so the disc can cut a hole under
    // non-zero winding.
    return clockwise ? circle.transformed(QTransform(-1, 0, 0, 1, 2 * centre.x(), 0)) : circle;
}

Path gearPath()
{
    constexpr QPointF centre(0.5, 0.5);
    constexpr int teeth = 8;
    constexpr double tip = 0.45, root = 0.33;
    constexpr double tipHalf = 0.16, rootHalf = 0.26; // radians either side of a tooth's axis
    // Eight teeth are 0.785 radians apart; each foot takes 0.52, which leaves a gap of about 0.265
    // between neighbours.
    const double step = 2 * std::numbers::pi / teeth;
    auto at = [&](double radius, double angle) {
        return QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    };
    Path path;
    for (int i = 0; i < teeth; ++i) {
        const double axis = std::numbers::pi / 2 + i * step;
        const QPointF start = at(root, axis - rootHalf);
        if (i == 0)
            path.moveTo(start);
        else
            path.lineTo(start);
        path.lineTo(at(tip, axis - tipHalf));
        path.lineTo(at(tip + 0.003, axis));
        path.lineTo(at(tip, axis + tipHalf));
        path.lineTo(at(root, axis + rootHalf));
        // The root between this tooth and the next.
        const double gap = step - 2 * rootHalf;
        // The extra point midway keeps the valley on the root circle; one straight line would cut
        // in to about 0.327.
        path.lineTo(at(root, axis + rootHalf + gap / 2));
    }
    path.close();
    // The teeth are traced anticlockwise, with growing angle, so the hole has to run clockwise to
    // stay empty.
    path.addPath(circlePath(centre, 0.17, true));
    return path;
}

void drawSymbolDesign(Context &context, Symbol symbol)
{
    context.setFillColor(Qt::white);
    context.setStrokeColor(Qt::white);
    switch (symbol) {
    case Symbol::magnifyingGlass: {
        constexpr QPointF centre(0.41, 0.59);
        constexpr double ring = 0.31;
        const double d = ring * std::numbers::sqrt2 / 2;
        strokeLines(context, 0.12, {circlePath(centre, ring, false)});
        strokeLines(context, 0.15, {Path::line({centre.x() + d, centre.y() - d}, {0.9, 0.1})});
        break;
    }
    case Symbol::enterFullScreen:
        strokeLines(context, 0.11,
                    {Path::line({0.41, 0.59}, {0.1, 0.9}), polyline({{0.1, 0.55}, {0.1, 0.9}, {0.45, 0.9}}),
                     Path::line({0.59, 0.41}, {0.9, 0.1}), polyline({{0.9, 0.45}, {0.9, 0.1}, {0.55, 0.1}})});
        break;
    case Symbol::leaveFullScreen:
        strokeLines(context, 0.11,
                    {Path::line({0.1, 0.9}, {0.43, 0.57}), polyline({{0.43, 0.9}, {0.43, 0.57}, {0.1, 0.57}}),
                     Path::line({0.9, 0.1}, {0.57, 0.43}), polyline({{0.57, 0.1}, {0.57, 0.43}, {0.9, 0.43}})});
        break;
    case Symbol::switchPlatform:
        // Left over right, as the name reads.
        strokeLines(context, 0.11,
                    {Path::line({0.91, 0.67}, {0.09, 0.67}), polyline({{0.29, 0.86}, {0.09, 0.67}, {0.29, 0.48}}),
                     Path::line({0.09, 0.25}, {0.91, 0.25}), polyline({{0.71, 0.44}, {0.91, 0.25}, {0.71, 0.06}})});
        break;
    case Symbol::gear: {
        const Path gear = gearPath();
        context.fillPath(gear);
        // A thin stroke of the same outline rounds the teeth's corners.
        strokeLines(context, 0.05, {gear});
        break;
    }
    case Symbol::close:
        strokeLines(context, 0.14, {Path::line({0.09, 0.09}, {0.91, 0.91}), Path::line({0.09, 0.91}, {0.91, 0.09})});
        break;
    }
}

// The symbol fitted into `frame` (points, y up), aspect kept, centred.
void drawSymbol(Context &context, Symbol symbol, const QRectF &frame)
{
    const QSizeF box = designBox(symbol);
    // The tighter side decides. The 1 × 0.92 box in an 11-point square gets 11, not 11.96, and is
    // 10.12 high, with 0.44 spare above and below.
    const double k = std::min(frame.width() / box.width(), frame.height() / box.height());
    if (!(k > 0))
        return;
    context.save();
    // Moved before scaling, so the offset is in points rather than design units.
    context.translate(frame.center().x() - box.width() * k / 2, frame.center().y() - box.height() * k / 2);
    context.scale(k, k);
    drawSymbolDesign(context, symbol);
    context.restore();
}

// Every frame is centred on (10, 10), the middle of the 20-point button, as 5.5 + 9 / 2 shows; a
// new size has to keep that.
QRectF iconFrame(Symbol symbol)
{
    switch (symbol) {
    case Symbol::close:
        return {5.5, 5.5, 9, 9};
    case Symbol::enterFullScreen:
    case Symbol::leaveFullScreen:
        return {5, 5, 10, 10};
    case Symbol::magnifyingGlass:
    case Symbol::switchPlatform:
    case Symbol::gear:
        break;
    }
    return {4.5, 4.5, 11, 11};
}

// The look every hover button shares: a dark translucent capsule with a
// light rim 1 point wide inside its edge.
void drawButtonBody(Context &context, const QRectF &rect, const QColor &fill)
{
    context.setFillColor(fill);
    context.fillPath(Path::roundedRect(rect, buttonRadius, Canvas::RadiusRule::Uniform));
    // The line straddles its path, so the path is inset by half a point and its radius drops from
    // 10 to 9.5, which keeps the rim concentric with the edge.
    context.setStrokeColor(Canvas::white(0.32));
    context.setLineWidth(1);
    context.strokePath(
        Path::roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius - 0.5, Canvas::RadiusRule::Uniform));
}

Canvas::TextLine pillText(const QString &text, const QColor &colour)
{
    return {text, Canvas::FontWeight::Semibold, colour};
}

} // namespace

const QColor &delayRed()
{
    static const QColor colour = Canvas::rgb255(240, 63, 74);
    return colour;
}

const QColor &detailColour()
{
    static const QColor colour = Canvas::srgb(0.8, 0.79, 0.74);
    return colour;
}

Sign sign(const QString &text, const QColor &colour, const QString &detail, double scale)
{
    Sign result;
    // Set before the early returns, so a sign that gets no picture still has its box.
    result.bounds = LEDSign::size(text, mainPitch, false);
    const QImage main = LEDSign::image(text, colour, mainPitch, scale, false);
    const QImage side = detail.isEmpty() ? QImage() : LEDSign::image(detail, detailColour(), detailPitch, scale, false);
    if (main.isNull() && side.isNull())
        return result;

    // The detail hangs outside the box, vertically centred on it; its corner
    // goes on a whole pixel so its dots stay sharp.
    QRectF detailPlate;
    if (!side.isNull()) {
        const QSizeF size = LEDSign::size(detail, detailPitch, false);
        const QPointF corner(result.bounds.width() + detailGap, (result.bounds.height() - size.height()) / 2);
        // At scale 1.5 a corner at x 104.3 is pixel 156.45, rounded to 156, which is x 104.
        detailPlate = QRectF(QPointF(std::round(corner.x() * scale), std::round(corner.y() * scale)) / scale, size);
    }
    const QRectF plate(QPointF(0, 0), result.bounds);
    const QRectF drawn = detailPlate.isNull() ? plate : plate.united(detailPlate);
    QImage picture = bitmapFor(drawn.size(), scale);
    if (picture.isNull())
        return result;
    {
        Context context(picture, scale);
        drawMasked(context, main, {0, 0}, plate, mainRadius);
        drawMasked(context, side, {detailPlate.x(), detailPlate.y()}, detailPlate, detailRadius);
    }
    // Taken from the pixel count, which was rounded up, so that no resampling is needed: 100.3
    // points at 1.5 become 151 pixels and a rectangle 100.67 wide.
    result.imageRect = QRectF(0, 0, picture.width() / scale, picture.height() / scale);
    result.image = finished(std::move(picture), scale);
    return result;
}

// Only the first word depends on the language; two slipped minutes in Czech read "Zpoždění +2
// min".
QString delayText(bool slipped, int minutes)
{
    return (L::isCzech() ? QStringLiteral("Zpoždění") : QStringLiteral("Delay"))
        + (slipped ? QStringLiteral(" +") : QStringLiteral(" ")) + QString::number(minutes) + QStringLiteral(" min");
}

QImage roundButton(Symbol symbol, double scale)
{
    QImage picture = bitmapFor({buttonSide, buttonSide}, scale);
    if (picture.isNull())
        return picture;
    {
        Context context(picture, scale);
        drawButtonBody(context, {0, 0, buttonSide, buttonSide}, Canvas::white(0.07, 0.95));
        drawSymbol(context, symbol, iconFrame(symbol));
    }
    return finished(std::move(picture), scale);
}

double dimButtonWidth(const QString &text)
{
    const Canvas::TextLine line = pillText(text, Qt::white);
    // The line is laid out at its own point size and scaled to 10.5. Were that size 21 and the
    // width 61, the text would take 30.5, rounded up to 31, and the pill 47, with 8 points of
    // padding on each side.
    return std::ceil(line.width() * pillFontSize / line.pointSize()) + pillPadding;
}

QImage dimButton(const QString &text, bool dimmed, double scale)
{
    const double width = dimButtonWidth(text);
    QImage picture = bitmapFor({width, pillHeight}, scale);
    if (picture.isNull())
        return picture;
    {
        Context context(picture, scale);
        drawButtonBody(context, {0, 0, width, pillHeight},
                       dimmed ? Canvas::white(0.92, 0.97) : Canvas::white(0.07, 0.95));

        // Centred across the text frame; the first line hangs from the frame's
        // top edge, as a text layer sets it.
        const Canvas::TextLine line = pillText(text, dimmed ? Canvas::white(0.08) : Canvas::white(0.92));
        const double k = pillFontSize / line.pointSize();
        // The frame's top is at 3 + 14 = 17, and the baseline lies one scaled ascent below it.
        const double top = pillTextFrame.y() + pillTextFrame.height();
        context.save();
        context.translate((width - line.width() * k) / 2, top - line.ascent() * k);
        context.scale(k, k);
        context.drawTextLine(line, {0, 0});
        context.restore();
    }
    return finished(std::move(picture), scale);
}

QImage symbol(Symbol symbol, int pixels)
{
    if (pixels <= 0)
        return {};
    const std::optional<QImage> bitmap = Canvas::Bitmap::create(pixels, pixels);
    if (!bitmap)
        return {};
    QImage picture = *bitmap;
    {
        // At scale 1 a unit is a pixel, so the frame is the whole square and no ratio has to be
        // stamped.
        Context context(picture, 1.0);
        drawSymbol(context, symbol, QRectF(0, 0, pixels, pixels));
    }
    return picture;
}

const QImage &glintImage()
{
    // The lambda runs once, on the first call, and its result is kept for good, a null image after
    // a failed allocation included.
    static const QImage image = [] {
        std::optional<QImage> bitmap = Canvas::Bitmap::create(36, 36);
        if (!bitmap)
            return QImage();
        {
            Context context(*bitmap, 1.0);
            context.setFillColor(Qt::white);
            // The tips lie 17 from the centre (18, 18) and the inner corners about 2.2, so the
            // disc of radius 3.2 drawn next covers the inner corners.
            const std::array<QPointF, 8> star{{{35, 18},
                                               {19.5556, 19.5556},
                                               {18, 35},
                                               {16.4444, 19.5556},
                                               {1, 18},
                                               {16.4444, 16.4444},
                                               {18, 1},
                                               {19.5556, 16.4444}}};
            context.fillPath(Path::polygon(star));
            context.fillEllipse({14.8, 14.8, 6.4, 6.4});
        }
        return *std::move(bitmap);
    }();
    return image;
}

} // namespace OverlayPictures
