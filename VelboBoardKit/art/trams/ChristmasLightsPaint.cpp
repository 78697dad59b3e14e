/*
 * Paints finished strands into a context, back to front: within a strand the wire comes first and
 * the bulbs lie over it. Discs and rays are sized as multiples of a bulb's radius, and brightness
 * or strength becomes opacity. No random numbers are drawn here, so the same decoration gives the
 * same drawing calls.
 */
#include "art/trams/ChristmasLights.h"

#include "canvas/Context.h"

#include <algorithm>

namespace ChristmasLights {

namespace {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

void disc(Canvas::Context &context, QPointF centre, double radius, const QColor &colour)
{
    context.setFillColor(colour);
    context.fillEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
}

void paintBulb(Canvas::Context &context, const Bulb &bulb, const Tone &tone)
{
    const double r = bulb.radius;
    switch (bulb.kind) {
    case Bulb::Kind::dot:
        disc(context, bulb.centre, r, withAlpha(tone.bulb, bulb.brightness));
        break;
    case Bulb::Kind::haloed:
        disc(context, bulb.centre, 2.6 * r, withAlpha(tone.glow, (0.4 + 0.6 * bulb.brightness) * 0.35));
        disc(context, bulb.centre, r, withAlpha(tone.bulb, bulb.brightness));
        break;
    case Bulb::Kind::star: {
        const double s = bulb.strength;
        // With s = 1 the halo reaches 4.4 radii and the rays 7.5; as s nears 0 they shrink to 2
        // and 2.5 and fade out. The core keeps an opacity of at least 0.45, so a dim star does not
        // vanish.
        disc(context, bulb.centre, (2 + 2.4 * s) * r, withAlpha(tone.glow, 0.5 * s));
        disc(context, bulb.centre, (1 + 0.7 * s) * r, withAlpha(tone.bulb, 0.45 + 0.55 * s));
        // Two rays crossing in one path, so their crossing is not painted twice.
        const double ray = (2.5 + 5 * s) * r;
        Canvas::Path rays;
        rays.moveTo(bulb.centre - QPointF(ray, 0));
        rays.lineTo(bulb.centre + QPointF(ray, 0));
        rays.moveTo(bulb.centre - QPointF(0, ray));
        rays.lineTo(bulb.centre + QPointF(0, ray));
        context.setStrokeColor(withAlpha(tone.bulb, 0.85 * s));
        context.setLineWidth(0.55 * r);
        context.strokePath(rays);
        break;
    }
    }
}

} // namespace

void paint(Canvas::Context &context, const Decoration &decoration)
{
    // Set ahead of the loop, so the restore after a clipped strand returns to these settings.
    context.setLineCap(Canvas::LineCap::Round);
    context.setLineJoin(Canvas::LineJoin::Round);
    for (const Strand &strand : decoration) {
        if (strand.clip) {
            context.save();
            context.clip(*strand.clip);
        }
        // A strand without a wire, such as the tank's net, still gets its bulbs.
        if (strand.wire.size() >= 2) {
            context.setStrokeColor(withAlpha(strand.tone.glow, strand.wireAlpha));
            context.setLineWidth(strand.wireWidth);
            context.strokePath(Canvas::Path::polygon(strand.wire, false));
        }
        for (const Bulb &bulb : strand.bulbs)
            paintBulb(context, bulb, strand.tone);
        if (strand.clip)
            context.restore();
    }
}

} // namespace ChristmasLights
