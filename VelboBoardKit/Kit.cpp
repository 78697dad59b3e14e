/*
 * Draws the parts that vehicle pictures share, in metres with y up: polygons, pantographs, window
 * panes and painted texts, plus the clamping of door positions. Both pantographs are built from
 * round-capped segments and finish with the same collector bow. The helpers set the colours and
 * line styles they need and leave them set on the context, so a caller should not count on its
 * earlier ones.
 */
#include "Kit.h"

#include "canvas/Color.h"
#include "canvas/Gradient.h"
#include "canvas/Path.h"
#include "canvas/TextPainter.h"

#include <algorithm>
#include <cmath>

void Kit::poly(std::span<const QPointF> points, const QColor &color) const
{
    if (points.empty())
        return;
    context.setFillColor(color);
    context.fillPath(Canvas::Path::polygon(points, true));
}

namespace {

void strokeSegment(Canvas::Context &context, QPointF from, QPointF to, const QColor &color, double width)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.setLineCap(Canvas::LineCap::Round);
    context.setLineJoin(Canvas::LineJoin::Round);
    context.strokePath(Canvas::Path::line(from, to));
}

// The collector bow shared by both pantographs, centred on headX.
void collectorBow(Canvas::Context &context, double headX, double headY)
{
    // A flat bar 1.3 m wide whose ends curve down 0.16 m to horns at 0.95 m on either side.
    Canvas::Path bow;
    bow.moveTo(headX - 0.95, headY - 0.16);
    bow.quadTo({headX - 0.9, headY}, {headX - 0.65, headY});
    bow.lineTo(headX + 0.65, headY);
    bow.quadTo({headX + 0.9, headY}, {headX + 0.95, headY - 0.16});
    context.setStrokeColor(Canvas::rgb255(42, 44, 48));
    context.setLineWidth(0.045);
    context.setLineCap(Canvas::LineCap::Round);
    context.setLineJoin(Canvas::LineJoin::Round);
    context.strokePath(bow);
}

} // namespace

void Kit::pantograph(double baseX, double baseY, double headY, const QColor &lower, const QColor &upper) const
{
    // The knee lies at 46 % of the height: with baseY 4 and headY 6 it is at 4.92, 1.35 m behind
    // the base.
    const QPointF knee(baseX - 1.35, baseY + 0.46 * (headY - baseY));
    const double headX = baseX + 0.15;
    const QColor dark = Canvas::rgb255(42, 44, 48);

    context.setFillColor(Canvas::rgb255(58, 61, 66));
    context.fillRect(QRectF(QPointF(baseX - 0.55, baseY - 0.02), QPointF(baseX + 0.45, baseY + 0.07)));
    strokeSegment(context, {baseX + 0.25, baseY + 0.06}, knee, lower, 0.075);
    // The thin rod runs beside the lower arm and ends 0.12 m below and 0.45 m ahead of the knee.
    strokeSegment(context, {baseX - 0.25, baseY + 0.06}, {baseX - 0.9, knee.y() - 0.12}, Canvas::rgb255(85, 89, 94),
                  0.025);
    strokeSegment(context, knee, {headX, headY}, upper, 0.05);
    collectorBow(context, headX, headY);
    strokeSegment(context, {headX - 0.45, headY - 0.09}, {headX + 0.45, headY - 0.09}, dark, 0.03);
}

void Kit::diamondPantograph(double x, double baseY, double headY, const QColor &color) const
{
    // The side corners lie halfway up, which makes the upper and lower arms nearly mirror images.
    const double midY = baseY + 0.5 * (headY - baseY);
    context.setFillColor(Canvas::rgb255(58, 61, 66));
    context.fillRect(QRectF(QPointF(x - 0.8, baseY - 0.02), QPointF(x + 0.8, baseY + 0.08)));
    strokeSegment(context, {x - 0.45, baseY + 0.06}, {x - 1.05, midY}, color, 0.05);
    strokeSegment(context, {x - 1.05, midY}, {x - 0.25, headY - 0.04}, color, 0.045);
    strokeSegment(context, {x + 0.45, baseY + 0.06}, {x + 1.05, midY}, color, 0.05);
    strokeSegment(context, {x + 1.05, midY}, {x + 0.25, headY - 0.04}, color, 0.045);
    // Drawn last, so that it covers the arm ends 0.04 m below the head.
    collectorBow(context, x, headY);
}

void Kit::glass(double x, double y, double w, double h, double r, const QColor &tint) const
{
    if (w <= 0.05)
        return;
    const Canvas::Path pane = Canvas::Path::roundedRect({x, y, w, h}, r, Canvas::RadiusRule::PerAxis);
    context.setFillColor(tint);
    context.fillPath(pane);

    // The clip keeps sheen and glint inside the rounded corners; without the matching restore it
    // would cut off whatever is drawn next.
    context.save();
    context.clip(pane);
    const QColor sky = Canvas::srgb(0.62, 0.74, 0.86, 0.3);
    // The same colour at zero alpha, so the sheen fades out without shifting in hue.
    QColor clear = sky;
    clear.setAlphaF(0);
    context.drawLinearGradient({{0, sky}, {1, clear}}, {0, y + h}, {0, y + 0.35 * h});
    // The glint is a slanted band 0.12 w wide, leaning from 0.18 w at the bottom to 0.5 w at the
    // top.
    if (w > 0.5)
        poly({{x + 0.18 * w, y}, {x + 0.3 * w, y}, {x + 0.62 * w, y + h}, {x + 0.5 * w, y + h}},
             Canvas::white(1, 0.07));
    context.restore();
}

void Kit::text(const QString &text, Canvas::FontWeight weight, const QColor &color, QPointF centre, double k,
               std::optional<double> maxWidth) const
{
    Canvas::paintCentredText(context, text, weight, color, centre, k, maxWidth, mirrored);
}

void Kit::textFixedScale(const QString &text, Canvas::FontWeight weight, const QColor &color, QPointF centre,
                         double k) const
{
    Canvas::paintCentredText(context, text, weight, color, centre, k, std::nullopt, mirrored, true);
}

namespace DoorOpening {

double clamped(double open)
{
    // NaN is tested first because std::clamp would hand it back unchanged. Values such as 1.2 and
    // -0.1 become 1 and 0.
    return std::isnan(open) ? 0.0 : std::clamp(open, 0.0, 1.0);
}

double clampedNaNOpen(double open)
{
    return std::isnan(open) ? 1.0 : std::clamp(open, 0.0, 1.0);
}

} // namespace DoorOpening
