/*
 * Describes each glyph in fractions of a unit square, which Square maps onto the given box, so one
 * set of numbers serves every size. The functions only return paths; pen and colour are left to
 * the caller.
 */
#include "WelcomeSymbols.h"

#include <algorithm>

namespace {

// The largest square centred in box, and a point in its unit coordinates.
struct Square
{
    QRectF r;
    explicit Square(const QRectF &box)
    {
        // A 40 by 20 box at the origin gives a side of 20 with its left edge at 10, so glyphs are
        // centred and never stretched.
        const double side = std::min(box.width(), box.height());
        r = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    }
    QPointF at(double x, double y) const { return {r.left() + x * r.width(), r.top() + y * r.height()}; }
    QRectF rect(double x, double y, double w, double h) const
    {
        return {at(x, y), QSizeF(w * r.width(), h * r.height())};
    }
    double len(double v) const { return v * r.width(); }
};

} // namespace

QPainterPath WelcomeSymbols::chevronLeft(const QRectF &box)
{
    const Square s(box);
    QPainterPath path;
    path.moveTo(s.at(0.62, 0.2));
    path.lineTo(s.at(0.32, 0.5));
    path.lineTo(s.at(0.62, 0.8));
    return path;
}

QPainterPath WelcomeSymbols::phone(const QRectF &box)
{
    const Square s(box);
    QPainterPath path;
    path.addRoundedRect(s.rect(0.26, 0.04, 0.48, 0.92), s.len(0.09), s.len(0.09));
    // moveTo starts a separate open line, so the short bar near the top is not joined to the
    // outline.
    path.moveTo(s.at(0.44, 0.12));
    path.lineTo(s.at(0.56, 0.12));
    return path;
}

QPainterPath WelcomeSymbols::watch(const QRectF &box)
{
    const Square s(box);
    QPainterPath path;
    // The case spans 0.2 to 0.8 in height, which is where both strap ends start and stop.
    path.addRoundedRect(s.rect(0.24, 0.2, 0.52, 0.6), s.len(0.14), s.len(0.14));
    // The strap's ends above and below the case.
    path.moveTo(s.at(0.36, 0.2));
    path.lineTo(s.at(0.38, 0.04));
    path.lineTo(s.at(0.62, 0.04));
    path.lineTo(s.at(0.64, 0.2));
    path.moveTo(s.at(0.36, 0.8));
    path.lineTo(s.at(0.38, 0.96));
    path.lineTo(s.at(0.62, 0.96));
    path.lineTo(s.at(0.64, 0.8));
    return path;
}
