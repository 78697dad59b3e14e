#pragma once

#include "canvas/Context.h"
#include "canvas/Fonts.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>
#include <span>

// The drawing context handed to every vehicle drawing and light string: the
// context (already in metres, x from the vehicle's rear, y up, mirrored for
// leftward pictures) and a few facts about the picture being made.
struct Kit
{
    Canvas::Context &context;
    // The picture faces left: painted texts flip themselves back.
    bool mirrored = false;
    // Twinkle phase 0 <= phase < 1 of the light strings; absent in a still picture.
    std::optional<double> twinkle;
    // One device pixel in metres; 0 in a kit made for a part drawn under an
    // extra transformation.
    double onePixel = 0;

    // Fills the closed polygon through the points (nothing for an empty list).
    void poly(std::span<const QPointF> points, const QColor &color) const;
    void poly(std::initializer_list<QPointF> points, const QColor &color) const
    {
        poly(std::span<const QPointF>(points.begin(), points.size()), color);
    }

    // A raised single-arm pantograph on the roof point (baseX, baseY), its
    // collector at headY; the knee always points towards the rear (-x).
    void pantograph(double baseX, double baseY, double headY, const QColor &lower, const QColor &upper) const;

    // A raised diamond pantograph centred on x.
    void diamondPantograph(double x, double baseY, double headY, const QColor &color) const;

    // A glazed pane: tinted rounded rectangle, a sheen fading down over its
    // upper 65 % and, on panes wider than 0.5 m, a faint glint. Panes 0.05 m
    // wide or narrower are not drawn.
    void glass(double x, double y, double w, double h, double r, const QColor &tint) const;

    // A painted text centred on `centre`, k metres per point, shrunk to
    // maxWidth, reading left to right whatever the facing.
    void text(const QString &text, Canvas::FontWeight weight, const QColor &color, QPointF centre, double k,
              std::optional<double> maxWidth) const;
    // The same at the fixed scale k, whatever the width.
    void textFixedScale(const QString &text, Canvas::FontWeight weight, const QColor &color, QPointF centre,
                        double k) const;
};

// How far a door is open, from the fraction a drawing is given.
namespace DoorOpening {

// Clamped to 0...1; NaN counts as closed.
double clamped(double open);
// Clamped to 0...1; NaN counts as fully open (for the doors whose drawings say so).
double clampedNaNOpen(double open);

} // namespace DoorOpening
