#pragma once

#include "PixelProbe.h"
#include "TramArt.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// What the vehicle-art tests share: pictures through the family table, areas
// given in a vehicle's metres mapped to pixels, and pixel comparisons.
namespace ArtTest {

struct PictureArgs
{
    QString line = QStringLiteral("22");
    QString headsign = QStringLiteral("Bílá Hora");
    std::optional<QString> fleet = QStringLiteral("9201");
    double doors = 0;
    bool facingLeft = false;
    double scale = 2;
};

// TramArt::image with these arguments and no theme.
QImage picture(const QString &family, const PictureArgs &args = {});

// Pixels per metre of the family's pictures at a scale (13.2 points per
// metre, 1.18 times more for road vehicles).
double pixelsPerMetre(const QString &family, double scale);

// An area of the vehicle in metres (x from the rear, y up; a QRectF whose
// left/top are x0/y0 and right/bottom x1/y1) as the image pixels that hold
// it, grown by margin; mirrored when the picture faces left.
QRect pixelsOf(const QString &family, const QRectF &metres, const QImage &image, double scale, int margin = 0,
               bool facingLeft = false);
inline QRectF metres(double x0, double x1, double y0, double y1)
{
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// pixelsOf for each of several areas.
std::vector<QRect> pixelsOf(const QString &family, const std::vector<QRectF> &metres, const QImage &image, double scale,
                            int margin = 0, bool facingLeft = false);

// Reads a right-facing picture in vehicle metres (x from the rear, y up): the
// end pad is added here. Inline so that only the suites that use it need the
// PixelProbe library.
class VehicleProbe
{
public:
    VehicleProbe(const QString &family, const QImage &image, double scale)
        : m_probe(image, pixelsPerMetre(family, scale))
    {
    }

    QColor at(double x, double y) const { return m_probe.at(x + TramArt::pad, y); }
    QColor at(QPointF p) const { return at(p.x(), p.y()); }
    QPoint pixelOf(double x, double y) const { return m_probe.pixelOf(x + TramArt::pad, y); }

    // From the pixel holding the area's lower left corner to the one holding
    // its upper right, grown by margin: unlike pixelsOf, not every pixel the
    // area touches.
    QRect pixelsBetween(const QRectF &metres, int margin = 0) const
    {
        const QPoint lowLeft = pixelOf(metres.left(), metres.top());
        const QPoint upRight = pixelOf(metres.right(), metres.bottom());
        return QRect(QPoint(lowLeft.x(), upRight.y()), QPoint(upRight.x(), lowLeft.y()))
            .adjusted(-margin, -margin, margin, margin);
    }

private:
    PixelProbe m_probe;
};

// The mirror image (left to right).
QImage flipped(const QImage &image);

// The rectangle at the mirrored place of a picture as wide as image.
QRect flipped(const QImage &image, const QRect &rect);

// Whether any of the rectangles holds p.
bool insideAny(QPoint p, const std::vector<QRect> &rects);

// Largest difference of any premultiplied component of two pixels.
int levels(QRgb a, QRgb b);

// Pixels where a and b differ by more than tolerance levels, outside the
// excluded rectangles.
std::vector<QPoint> differences(const QImage &a, const QImage &b, const std::vector<QRect> &excluded = {},
                                int tolerance = 0);

// What the doors, a fleet number or a text may change: every pixel where
// `after` differs from `before` by more than tolerance levels lies inside one
// of the areas, and each area holds at least `least` of them (none needed
// when 0). What went wrong, or an empty text when both hold.
QString changesOnlyWithin(const QImage &before, const QImage &after, const std::vector<QRect> &areas, int least = 1,
                          int tolerance = 0);

// Whether a left-facing picture flipped back matches the right-facing one
// outside the texts' areas. Antialiasing is not itself symmetric: no pixel
// may be more than 24 levels off, and fewer than one in 500 more than
// `faint` levels. What went wrong, or an empty text.
QString mirrorsOutside(const QImage &right, const QImage &flippedLeft, const std::vector<QRect> &texts, int faint);

// The mean x of what `with` adds over `without` inside area, weighted by the
// change; NaN when nothing changed. A text reads left to right when the ink
// of its first letters lies left of the ink of its last ones.
double inkCentre(const QImage &with, const QImage &without, const QRect &area);

// "N pixels, first at (x, y)" for failure messages.
QString where(const std::vector<QPoint> &points);
// "(x, y)".
QString where(QPoint point);

} // namespace ArtTest
