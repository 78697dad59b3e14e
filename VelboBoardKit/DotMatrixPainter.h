#pragma once

#include <QImage>
#include <QRgb>

#include <functional>

// Paints the square dots of an LED matrix straight into a premultiplied
// ARGB32 image. The board paints up to 17,250 dots per picture; filling each
// as its own antialiased path costs milliseconds, so the squares (axis-aligned,
// all one size, on a regular grid) are blended here with their exact area
// coverage per pixel: the same picture, without the rasterizer.
class DotMatrixPainter
{
public:
    // The grid in y-up points: the lower left corner of the dot in column 0 of
    // the BOTTOM row is at (left, bottom); dots are `size` wide and high and
    // `pitch` apart. `scale` is pixels per point; the image's bottom pixel row
    // is y = 0.
    struct Grid
    {
        int columns = 0;
        int rows = 0;
        double left = 0;
        double bottom = 0;
        double pitch = 1;
        double size = 1;
        double scale = 1;
    };

    DotMatrixPainter(QImage &image, const Grid &grid);

    // Fills, row by row from the top and left to right, every dot for which
    // `selected(column, rowFromTop)` holds, with the premultiplied colour.
    void paint(const std::function<bool(int column, int row)> &selected, QRgb colour);

private:
    struct Span
    {
        int first = 0;       // first pixel touched
        int count = 0;       // pixels touched
        uint coverage[16]{}; // share of each pixel covered, 0...255
    };

    Span columnSpan(int column) const;
    Span rowSpan(int rowFromTop) const;

    QImage &m_image;
    Grid m_grid;
};
