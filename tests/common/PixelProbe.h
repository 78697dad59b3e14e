#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

// Reads pictures the way the drawings are written: in points (or any unit
// with a known number of pixels per unit) measured from the lower left, y up.
class PixelProbe
{
public:
    // pixelsPerUnit maps one unit of the y-up coordinates to pixels.
    PixelProbe(QImage image, double pixelsPerUnit);

    // The unpremultiplied colour of the pixel that holds the point (x, y).
    QColor at(double x, double y) const;
    QColor at(QPointF p) const { return at(p.x(), p.y()); }
    // The pixel holding the point, in image coordinates (y down).
    QPoint pixelOf(double x, double y) const;
    bool contains(double x, double y) const;

    const QImage &image() const { return m_image; }

    // Whether each of the four components differs by at most tolerance levels (0-255).
    static bool near(const QColor &actual, const QColor &expected, int tolerance = 3);
    static QString describe(const QColor &c);
    // The contrast ratio of two opaque colours, 1 to 21 (WCAG 2).
    static double contrast(const QColor &a, const QColor &b);

    // What a text in `box` (pixels of `image`) is drawn on and in: the ground
    // is the colour most of the box shows, the ink the one that stands out
    // most from it.
    struct Text
    {
        QColor ground;
        QColor ink;
        double contrast() const { return PixelProbe::contrast(ink, ground); }
    };
    static Text textIn(const QImage &image, const QRect &box);

    // What came onto a ground between two pictures of the same place (a
    // symbol a panel drew): the run of columns with the most changed pixels,
    // apart from anything else the panel added beside it, each changed pixel
    // against the one it covers, and the contrast that a quarter or more of
    // them hold. A symbol of two tones reads by whichever of them stands out;
    // a few edge pixels alone do not make it read. The ground is the colour
    // most of `before` shows.
    struct Appeared
    {
        QColor ground;
        int pixels = 0; // that changed, in the symbol's columns
        double contrast = 1;
    };
    static Appeared appeared(const QImage &before, const QImage &after);

    // Saves `image` as `name`.png in the folder VELBO_SHOTS names, for
    // people to look at; nothing when it names none.
    static void keep(const QImage &image, const QString &name);

private:
    QImage m_image;
    double m_scale;
};

// QCOMPARE-like check with a readable message.
#define VELBO_COMPARE_COLOR(actual, expected, tolerance)                                                               \
    QVERIFY2(PixelProbe::near((actual), (expected), (tolerance)),                                                      \
             qPrintable(                                                                                               \
                 QStringLiteral("got %1, want %2").arg(PixelProbe::describe(actual), PixelProbe::describe(expected))))
