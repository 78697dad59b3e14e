/*
 * Renders vehicle pictures for tests and compares them pixel by pixel. Areas given in metres pass
 * through pixelsPerMetre and pixelsOf to become pixel rectangles, which then serve as the places
 * where a change is allowed, required or ignored. The comparisons rest on differences, which
 * returns the differing pixels in row order; changesOnlyWithin and mirrorsOutside turn that list
 * into a message, where an empty string means success. The functions keep no state between calls.
 */
#include "ArtTestSupport.h"

#include "TramArt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ArtTest {
namespace {

// With one 32-bit format for both sides, rows can be read as QRgb, and the colour stored under a
// fully transparent pixel does not count as a difference.
QImage premultiplied(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage picture(const QString &family, const PictureArgs &args)
{
    return TramArt::image(family, args.line, args.headsign, args.fleet, args.doors, args.facingLeft, args.scale,
                          std::nullopt);
}

// The model's own scale has to be part of the product, or areas would land in the wrong place for
// families drawn larger than others.
double pixelsPerMetre(const QString &family, double scale)
{
    return scale * TramArt::ppm * TramArt::model(family).scale();
}

// Both edges round outwards, so a partly covered pixel belongs to the area. QRect corners are
// inclusive, hence the -1: edges at 12.3 and 45.6 pixels give columns 12 to 45. The result is
// clipped to the image and is empty when the area lies wholly outside it.
QRect pixelsOf(const QString &family, const QRectF &metres, const QImage &image, double scale, int margin,
               bool facingLeft)
{
    const double p = pixelsPerMetre(family, scale);
    int left = int(std::floor((metres.left() + TramArt::pad) * p)) - margin;
    int right = int(std::ceil((metres.right() + TramArt::pad) * p)) + margin - 1;
    // Mirroring swaps the roles of the edges: in an image 200 wide, columns 12 to 45 become 154 to
    // 187. The old left is needed for the new right, so the new left waits in a temporary.
    if (facingLeft) {
        const int mirroredLeft = image.width() - 1 - right;
        right = image.width() - 1 - left;
        left = mirroredLeft;
    }
    // Metres count upwards from the image's lower edge while rows count downwards. With 10 pixels
    // per metre and a height of 100, y from 1 to 2.5 gives rows 75 to 89.
    const int top = image.height() - int(std::ceil(metres.bottom() * p)) - margin;
    const int bottom = image.height() - 1 - int(std::floor(metres.top() * p)) + margin;
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(image.rect());
}

std::vector<QRect> pixelsOf(const QString &family, const std::vector<QRectF> &metres, const QImage &image, double scale,
                            int margin, bool facingLeft)
{
    std::vector<QRect> rects;
    rects.reserve(metres.size());
    for (const QRectF &area : metres)
        rects.push_back(pixelsOf(family, area, image, scale, margin, facingLeft));
    return rects;
}

QImage flipped(const QImage &image)
{
    return image.mirrored(true, false);
}

// The old right column becomes the new left one, by the same arithmetic as the facingLeft branch
// of pixelsOf.
QRect flipped(const QImage &image, const QRect &rect)
{
    return QRect(image.width() - 1 - rect.right(), rect.top(), rect.width(), rect.height());
}

bool insideAny(QPoint p, const std::vector<QRect> &rects)
{
    return std::any_of(rects.begin(), rects.end(), [p](const QRect &r) { return r.contains(p); });
}

int levels(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

std::vector<QPoint> differences(const QImage &a, const QImage &b, const std::vector<QRect> &excluded, int tolerance)
{
    std::vector<QPoint> found;
    const QImage pa = premultiplied(a);
    const QImage pb = premultiplied(b);
    // Images of unequal size cannot be compared by position. The point (-1, -1) stands for that,
    // added without regard to the excluded areas, so callers see a non-empty result.
    if (pa.size() != pb.size()) {
        found.emplace_back(-1, -1);
        return found;
    }
    for (int y = 0; y < pa.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(pa.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            if (levels(rowA[x], rowB[x]) <= tolerance)
                continue;
            const QPoint p(x, y);
            if (!insideAny(p, excluded))
                found.push_back(p);
        }
    }
    return found;
}

// Changes outside the areas are reported before areas with too few changes. A pixel in overlapping
// areas counts for each of them, and with no areas given any change is an error.
QString changesOnlyWithin(const QImage &before, const QImage &after, const std::vector<QRect> &areas, int least,
                          int tolerance)
{
    const std::vector<QPoint> changed = differences(before, after, {}, tolerance);
    std::vector<QPoint> outside;
    std::vector<int> inside(areas.size(), 0);
    for (const QPoint &p : changed) {
        bool held = false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].contains(p)) {
                ++inside[i];
                held = true;
            }
        }
        if (!held)
            outside.push_back(p);
    }
    if (!outside.empty())
        return QStringLiteral("changed outside every area: %1").arg(where(outside));
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (inside[i] < least) {
            return QStringLiteral("area %1 (x %2 to %3) changed %4 pixels, fewer than %5")
                .arg(i)
                .arg(areas[i].left())
                .arg(areas[i].right())
                .arg(inside[i])
                .arg(least);
        }
    }
    return {};
}

QString mirrorsOutside(const QImage &right, const QImage &flippedLeft, const std::vector<QRect> &texts, int faint)
{
    const std::vector<QPoint> strong = differences(right, flippedLeft, texts, 24);
    if (!strong.empty())
        return QStringLiteral("more than 24 levels off: %1").arg(where(strong));
    const std::vector<QPoint> off = differences(right, flippedLeft, texts, faint);
    // Multiplying avoids integer division. A 400 by 100 picture has 40000 pixels, so 79 faint
    // differences pass and 80 fail. The text areas still count in the total.
    if (off.size() * 500 >= std::size_t(right.width() * right.height()))
        return QStringLiteral("more than %1 levels off: %2").arg(faint).arg(where(off));
    return {};
}

double inkCentre(const QImage &with, const QImage &without, const QRect &area)
{
    const QImage a = premultiplied(with);
    const QImage b = premultiplied(without);
    double weight = 0;
    double moment = 0;
    const QRect inside = area.intersected(a.rect()).intersected(b.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
            weight += d;
            // Half a pixel is added to weigh by pixel centres. A change of 10 at column 4 and 30
            // at column 8 gives (45 + 255) / 40 = 7.5.
            moment += d * (x + 0.5);
        }
    }
    return weight > 0 ? moment / weight : std::numeric_limits<double>::quiet_NaN();
}

QString where(const std::vector<QPoint> &points)
{
    // front() below needs at least one point.
    if (points.empty())
        return QStringLiteral("nowhere");
    return QStringLiteral("%1 pixels, first at (%2, %3)")
        .arg(points.size())
        .arg(points.front().x())
        .arg(points.front().y());
}

QString where(QPoint point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

} // namespace ArtTest
