/*
 * Paints the touch bar's symbols, its badge and the whole bar, measuring in points with y up and
 * storing two pixels per point. A picture starts in blank(), is painted through a Context that
 * does the scaling, and leaves through done(), which tags it with the ratio; from then on
 * deviceIndependentSize() gives points again, and the layout depends on that. bar() works in two
 * passes, since the bitmap's width has to be known before anything is drawn: the first lays out
 * titles and adds up widths, the second draws with the same titles and the same buttonWidth().
 */
#include "TouchBarPictures.h"

#include "OverlayPictures.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Path.h"
#include "canvas/TextPainter.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <numbers>

namespace TouchBarPictures {
namespace {

using Canvas::Context;
using Canvas::Path;

constexpr double buttonHeight = 30;
constexpr double insetX = 12;
constexpr double insetY = 8;
constexpr double spacing = 8;
constexpr double imagePadding = 16;
// An 18-point symbol with its padding needs 18 + 2 * 16 = 50 points, so it gets this minimum; a
// 44-point badge picture needs 76 and exceeds it.
constexpr double minImageButton = 56;
constexpr double titleGap = 6;
constexpr double bezelRadius = 6;
constexpr int titlePoints = 15;

// Pictures are painted at a device pixel ratio of 1 (QPainter would scale
// once more) and carry their ratio only when done.
std::optional<QImage> blank(QSizeF points)
{
    return Canvas::Bitmap::forPoints(points, scale);
}

// Call it after the Context is gone: a 36-pixel symbol then measures 18 points.
QImage done(QImage image)
{
    image.setDevicePixelRatio(scale);
    return image;
}

// A four-pointed star of outer radius r with pinched sides.
Path star(QPointF c, double r)
{
    // The inner corners sit on the diagonals at (±k, ±k), about 0.4 r from the centre; a smaller
    // factor pinches the sides more. The points alternate tip and inner corner around the star, an
    // order the polygon needs.
    const double k = r * 0.28;
    const std::array<QPointF, 8> points{{{c.x() + r, c.y()},
                                         {c.x() + k, c.y() + k},
                                         {c.x(), c.y() + r},
                                         {c.x() - k, c.y() + k},
                                         {c.x() - r, c.y()},
                                         {c.x() - k, c.y() - k},
                                         {c.x(), c.y() - r},
                                         {c.x() + k, c.y() - k}}};
    return Path::polygon(points);
}

// A disc of radius 3.4 and eight rays, 45 degrees apart, from 5.6 to 7.4 points off the centre.
// The ends stay inside the 9 points available to each side.
void drawSun(Context &context)
{
    const double s = symbolPoints;
    const QPointF c(s / 2, s / 2);
    context.setFillColor(Qt::white);
    context.fillEllipse(QRectF(c.x() - 3.4, c.y() - 3.4, 6.8, 6.8));
    context.setStrokeColor(Qt::white);
    context.setLineWidth(1.6);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF d(std::cos(a), std::sin(a));
        context.strokeLine(c + d * 5.6, c + d * 7.4);
    }
}

// Centres and radii are chosen to fit the 18-point square: the large star spans 0.7 to 14.3, and
// the second reaches 14.2 + 3.6 = 17.8. Enlarging either can clip its tips.
void drawSparkles(Context &context, const QColor &tint)
{
    context.setFillColor(tint);
    context.fillPath(star({7.5, 7.5}, 6.8));
    context.fillPath(star({14.2, 14.2}, 3.6));
    context.fillPath(star({14.6, 4.0}, 2.4));
}

// Sun and sparkles are painted here and symbol() doesn't ask for them; they would fall through to
// the gear.
OverlayPictures::Symbol overlaySymbol(Glyph glyph)
{
    switch (glyph) {
    case Glyph::enterFullScreen:
        return OverlayPictures::Symbol::enterFullScreen;
    case Glyph::leaveFullScreen:
        return OverlayPictures::Symbol::leaveFullScreen;
    case Glyph::magnifyingGlass:
        return OverlayPictures::Symbol::magnifyingGlass;
    case Glyph::arrows:
        return OverlayPictures::Symbol::switchPlatform;
    case Glyph::gear:
    case Glyph::sun:
    case Glyph::sparkles:
        break;
    }
    return OverlayPictures::Symbol::gear;
}

// The one source of widths for both passes of bar(). A title button with an 18-point image and 40
// points of text is 16 + 18 + 6 + 40 + 16 = 96 wide; without valid text the gap goes too, leaving
// 50. A null image counts as zero.
double buttonWidth(const Item &item, const std::optional<Canvas::TextLine> &title)
{
    const double image = item.image.isNull() ? 0 : item.image.deviceIndependentSize().width();
    switch (item.kind) {
    case Item::Kind::space:
        return item.spaceWidth;
    case Item::Kind::imageButton:
        return std::max(minImageButton, image + 2 * imagePadding);
    case Item::Kind::titleButton: {
        const double text = title && title->isValid() ? title->width() : 0;
        return imagePadding + image + (text > 0 ? titleGap + text : 0) + imagePadding;
    }
    }
    return 0;
}

// Draws an image upright with its lower left corner at `origin` (points, y up).
void drawAt(Context &context, const QImage &image, QPointF origin)
{
    context.drawImage(image, QRectF(origin, image.deviceIndependentSize()));
}

} // namespace

QImage symbol(Glyph glyph, const QColor &tint)
{
    // These come from OverlayPictures at 36 pixels a side and only need the ratio; the tint has no
    // effect on them.
    if (glyph != Glyph::sun && glyph != Glyph::sparkles) {
        QImage image = OverlayPictures::symbol(overlaySymbol(glyph), int(symbolPoints * scale));
        image.setDevicePixelRatio(scale);
        return image;
    }
    std::optional<QImage> image = blank({symbolPoints, symbolPoints});
    if (!image)
        return {};
    {
        Context context(*image, scale);
        if (glyph == Glyph::sun)
            drawSun(context);
        else
            drawSparkles(context, tint);
    }
    return done(*image);
}

// Cuts at grapheme boundaries, so a base letter with its combining accent or a surrogate pair is
// never split. The result can hold more UTF-16 units than count: "e", a combining accent and "x"
// with count 1 give two units. Shorter text comes back whole, and a count of zero gives an empty
// string.
QString leadingCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count && end < text.size(); ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

QImage badgeImage(const QImage &arrows, const QString &badge, const QColor &discColour)
{
    const QSizeF arrowSize = arrows.deviceIndependentSize();
    const double w = arrowSize.width(), h = arrowSize.height();
    // Arrows, a gap of 6 and a disc of 20: 18-point arrows make a picture 44 wide.
    std::optional<QImage> image = blank({w + 6 + 20, 20});
    if (!image)
        return {};
    {
        Context context(*image, scale);
        // The arrows in white, whatever colour they came in.
        QImage tinted = arrows;
        // The copy detaches on this change, so the caller's arrows keep their ratio and colour. At
        // ratio 1 the Context's own scale is the only one applied.
        tinted.setDevicePixelRatio(1);
        if (!tinted.isNull()) {
            Context tint(tinted, scale);
            // Source-atop keeps the alpha already there: the white fill recolours the arrows and
            // leaves the transparent parts transparent.
            tint.setBlendMode(Canvas::BlendMode::SourceAtop);
            tint.setFillColor(Qt::white);
            tint.fillRect(QRectF(0, 0, w, h));
        }
        context.drawImage(tinted, QRectF(0, (20 - h) / 2, w, h));
        context.setFillColor(discColour);
        context.fillEllipse(QRectF(w + 6, 0, 20, 20));
        const Canvas::TextLine text(leadingCharacters(badge, 2), Canvas::FontWeight::Bold, Canvas::srgb(0.25, 0.14, 0),
                                    12);
        if (text.isValid()) {
            // The text box is centred on the disc and the baseline lies one descent above its
            // bottom. With ascent 11, descent 3 and no leading, the box starts at 10 - 7 = 3 and
            // the baseline is at 6.
            const double height = text.ascent() + text.descent() + text.leading();
            const QPointF centre(w + 6 + 10, 10);
            context.drawTextLine(text, {centre.x() - text.width() / 2, centre.y() - height / 2 + text.descent()});
        }
    }
    return done(*image);
}

// Width is both insets, each item and a gap between neighbours: two 56-point buttons give 24 + 56
// + 8 + 56 = 144. An empty list still gives a black strip 24 wide and 46 high.
QImage bar(const QList<Item> &items)
{
    std::vector<std::optional<Canvas::TextLine>> titles;
    double width = 2 * insetX;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        // One entry is added for each item, empty where there is no title, so that both passes can
        // use the item's index.
        titles.push_back(item.kind == Item::Kind::titleButton && !item.title.isEmpty() ? std::optional(
                             Canvas::TextLine(item.title, Canvas::FontWeight::Medium, Qt::white, titlePoints))
                                                                                       : std::nullopt);
        width += buttonWidth(item, titles.back()) + (i > 0 ? spacing : 0);
    }
    std::optional<QImage> image = blank({width, buttonHeight + 2 * insetY});
    if (!image)
        return {};
    {
        Context context(*image, scale);
        context.setFillColor(Qt::black);
        context.fillRect(QRectF(0, 0, width, buttonHeight + 2 * insetY));
        double x = insetX;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            const double w = buttonWidth(item, titles.at(size_t(i)));
            // A space paints nothing but still moves x on, with a gap on either side of it.
            if (item.kind != Item::Kind::space) {
                const QRectF rect(x, insetY, w, buttonHeight);
                context.setFillColor(item.bezel.value_or(Canvas::white(0.21)));
                context.fillPath(Path::roundedRect(rect, bezelRadius, Canvas::RadiusRule::Uniform));
                const QSizeF imageSize = item.image.deviceIndependentSize();
                const double cy = rect.center().y();
                if (item.kind == Item::Kind::imageButton) {
                    // Centred rather than padded, because the minimum width can leave more room
                    // than the padding.
                    drawAt(context, item.image,
                           {rect.center().x() - imageSize.width() / 2, cy - imageSize.height() / 2});
                } else {
                    drawAt(context, item.image, {x + imagePadding, cy - imageSize.height() / 2});
                    if (const auto &title = titles.at(size_t(i)); title && title->isValid()) {
                        const double tx = x + imagePadding + imageSize.width() + titleGap;
                        // Centres ascent and descent on the button, without leading. With cy = 23,
                        // ascent 14 and descent 4 the baseline is 18 and the text spans 14 to 32.
                        context.drawTextLine(*title, {tx, cy - (title->ascent() - title->descent()) / 2});
                    }
                }
            }
            x += w + spacing;
        }
    }
    return done(*image);
}

} // namespace TouchBarPictures
