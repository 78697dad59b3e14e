/*
 * Paints a side view of the tram in metres, from back to front. Wheels, bellows and roof boxes go
 * down first, so the section bodies painted next cover the edges that reach under them. A section
 * clips to its outline, paints its colour bands and glass, adds a cab if it is the first or last
 * one, and strokes the outline once the clip is gone. Doors, destination text, fleet number and
 * lamps follow on top of the bodies. Sections, doors, windows and bogies come from the tables in
 * the header, but cabs, roof boxes, texts and lamps use literal x positions that must be moved by
 * hand when those tables change.
 */
#include "art/GenericTram.h"

#include "TramArt.h"
#include "art/ArtShapes.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace GenericTram {
namespace {

struct Palette
{
    QColor body = Canvas::rgb255(241, 242, 240);
    QColor slate = Canvas::rgb255(86, 107, 125);
    QColor skirt = Canvas::rgb255(58, 63, 69);
    QColor dark = Canvas::rgb255(24, 27, 31);
    QColor glassTint = Canvas::rgb255(39, 50, 60);
};

const Palette &palette()
{
    // Built on the first call and then shared, so painting does not construct the colours again.
    static const Palette colours;
    return colours;
}

// Fills the box over x0...x1 and y0...y1.
void fillSpan(Canvas::Context &context, const QColor &color, double x0, double x1, double y0, double y1)
{
    ArtShapes::fill(context, ArtShapes::box(x0, x1, y0, y1), color);
}

// Two wheels per bogie, 1.8 m apart: the bogie at 3.1 has them at 2.2 and 4.0. A wheel 0.6 m
// across stands on the rail at y = 0, its hub centred at 0.3. The section bodies later hide what
// rises above their lower edge at 0.27.
void wheels(const Kit &kit)
{
    Canvas::Context &context = kit.context;
    for (const double bogie : bogies) {
        for (const double x : {bogie - 0.9, bogie + 0.9}) {
            context.setFillColor(Canvas::rgb255(23, 24, 27));
            context.fillEllipse(QRectF(x - 0.3, 0, 0.6, 0.6));
            context.setFillColor(Canvas::rgb255(74, 77, 82));
            context.fillEllipse(QRectF(x - 0.12, 0.18, 0.24, 0.24));
        }
    }
}

void bellows(const Kit &kit)
{
    Canvas::Context &context = kit.context;
    constexpr double pleatPitch = 0.045;
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const double e = sections[i].end;
        const double s = sections[i + 1].start;
        // Reaches 0.03 m under both neighbouring sections, so no slit shows at the joint once
        // their bodies are painted over it.
        fillSpan(context, Canvas::rgb255(42, 44, 48), e - 0.03, s + 0.03, 0.4, 3.2);

        // Pleats at e, e + pitch, ... while x < s + 0.02, counted rather than
        // stepped so rounding cannot add or drop one.
        const int pleats = static_cast<int>(std::ceil((s + 0.02 - e) / pleatPitch - 1e-9));
        context.setStrokeColor(Canvas::rgb255(85, 89, 94));
        context.setLineWidth(0.012);
        // The first gap has e = 6.7 and s = 7.05: 0.37 / 0.045 is about 8.2, which gives nine
        // pleats. The last one, at 7.06, disappears under the next section.
        for (int j = 0; j < pleats; ++j) {
            const double x = e + j * pleatPitch;
            context.strokePath(Canvas::Path::line({x, 0.4}, {x, 3.2}));
        }
    }
}

void roofBoxes(const Kit &kit)
{
    Canvas::Context &context = kit.context;
    context.setFillColor(Canvas::rgb255(201, 204, 207));
    for (const Span box : {Span{1.2, 5.6}, Span{7.7, 11.6}, Span{18.4, 22.3}, Span{24.2, 27.4}}) {
        // The lower 0.03 m lies below the roof line at 3.25 and is covered by the bodies, so the
        // boxes appear to sit on the roof.
        const QRectF rect(QPointF(box.start, 3.22), QPointF(box.end, 3.45));
        context.fillPath(Canvas::Path::roundedRect(rect, 0.07, Canvas::RadiusRule::Uniform));
    }
}

// The closed body contour of one section, between y = 0.27 and 3.25. The first section gets the
// sloping rear, the last the longer sloping nose, and those between are plain rectangles. The
// index is not checked, so it must be below sections.size().
Canvas::Path outline(size_t index)
{
    const double a = sections[index].start;
    const double b = sections[index].end;
    Canvas::Path path;
    if (index == 0) {
        path.moveTo(a + 0.4, 0.27);
        path.quadTo({a, 0.27}, {a, 0.8});
        path.lineTo(a + 0.05, 1.3);
        path.lineTo(a + 0.5, 2.85);
        path.quadTo({a + 0.6, 3.25}, {a + 1, 3.25});
        path.lineTo(b, 3.25);
        path.lineTo(b, 0.27);
    } else if (index + 1 == sections.size()) {
        path.moveTo(a, 0.27);
        path.lineTo(a, 3.25);
        path.lineTo(b - 1.5, 3.25);
        path.quadTo({b - 1.05, 3.25}, {b - 0.9, 2.85});
        path.lineTo(b - 0.08, 1.3);
        path.lineTo(b, 0.8);
        path.quadTo({b, 0.27}, {b - 0.45, 0.27});
    } else {
        path.moveTo(a, 0.27);
        path.lineTo(a, 3.25);
        path.lineTo(b, 3.25);
        path.lineTo(b, 0.27);
    }
    path.close();
    return path;
}

// The shared panel shading over the band y0...y1 of the section, light at the top.
void shade(Canvas::Context &context, double a, double b, double y0, double y1)
{
    ArtShapes::shade(context, ArtShapes::box(a, b, y0, y1), y1, y0);
}

void windowPanes(const Kit &kit, double a, double b)
{
    for (const Span band : windows) {
        // A band has to lie strictly inside the section; one that touched or crossed a section end
        // would be glazed by neither neighbour.
        if (!(band.start > a && band.end < b))
            continue;
        const double w = band.end - band.start;
        // Picks the pane count that brings the pitch closest to about 1.3 m. The band 13.1...16.9
        // is 3.8 m wide, 3.8 / 1.3 rounds to 3, and the pitch is about 1.27 m. The minimum of 1
        // keeps a narrow band from dividing by zero.
        const int n = std::max(1, static_cast<int>(std::lround(w / 1.3)));
        const double pitch = w / n;
        for (int j = 0; j < n; ++j)
            kit.glass(band.start + j * pitch + 0.03, 1.46, pitch - 0.06, 1.2, 0.05, palette().glassTint);
    }
}

void rearCab(const Kit &kit)
{
    const Palette &p = palette();
    // A body-coloured post that interrupts the dark window band between the cab and the first
    // windows. It is 0.02 m taller than the band at both ends, so no dark line remains.
    fillSpan(kit.context, p.body, 1.0, 1.22, 1.38, 2.74);
    kit.poly({{-0.2, 1.2}, {1.0, 1.3}, {1.0, 2.8}, {0.85, 2.95}, {-0.2, 3.05}}, p.dark);
    kit.poly({{-0.2, 1.32}, {0.88, 1.42}, {0.88, 2.72}, {-0.2, 2.84}}, Canvas::rgb255(31, 40, 48));
    fillSpan(kit.context, p.slate, -0.2, 0.6, 0.52, 0.74);
}

void noseCab(const Kit &kit)
{
    const Palette &p = palette();
    fillSpan(kit.context, p.body, 27.75, 27.98, 1.38, 2.74);
    // The x values of 30.2 run past the nose at 30, leaving the slanted front edge to the
    // section's clip.
    kit.poly({{27.98, 1.3}, {30.2, 1.12}, {30.2, 3.1}, {28.2, 2.98}, {27.98, 2.8}}, p.dark);
    kit.poly({{28.1, 1.42}, {29.0, 1.36}, {28.72, 2.76}, {28.14, 2.72}}, p.glassTint);
    kit.poly({{29.2, 1.34}, {30.2, 1.2}, {30.2, 2.95}, {28.92, 2.82}}, Canvas::rgb255(31, 40, 48));
    fillSpan(kit.context, p.slate, 29.2, 30.2, 0.52, 0.74);
}

// Painted inside the section's clip; the fills overreach by 0.2 m so they
// always meet the clip's edges.
void sectionBody(const Kit &kit, size_t index)
{
    Canvas::Context &context = kit.context;
    const Palette &p = palette();
    const double a = sections[index].start;
    const double b = sections[index].end;
    const double x0 = a - 0.2;
    const double x1 = b + 0.2;

    // Later fills cover earlier ones: the body colour goes over the full height first, then the
    // skirt, the slate line and the dark window band on top of it.
    fillSpan(context, p.body, x0, x1, 0, 3.35);
    fillSpan(context, p.skirt, x0, x1, 0, 0.52);
    fillSpan(context, p.slate, x0, x1, 1.02, 1.14);
    fillSpan(context, p.dark, x0, x1, 1.4, 2.72);
    // Shading is applied below and above the window band but not across it, and before the glass
    // and cabs, so those keep their flat colours.
    shade(context, a, b, 0.27, 1.4);
    shade(context, a, b, 2.72, 3.25);
    windowPanes(kit, a, b);
    if (index == 0)
        rearCab(kit);
    if (index + 1 == sections.size())
        noseCab(kit);
}

void section(const Kit &kit, size_t index)
{
    Canvas::Context &context = kit.context;
    const Canvas::Path path = outline(index);
    context.save();
    context.clip(path);
    sectionBody(kit, index);
    context.restore();

    // Stroked after the clip is released; inside it, the outer half of the 0.025 m line would be
    // cut away.
    context.setStrokeColor(Canvas::rgb255(0, 0, 0, 0.5));
    context.setLineWidth(0.025);
    context.strokePath(path);
}

void destinationDisplay(const Kit &kit, const QString &line, const QString &headsign)
{
    // Lies over the top of the pane in the 26.4...27.6 window band, so it has to be painted after
    // the sections. The text point {27, 2.52} is the middle of this box.
    fillSpan(kit.context, Canvas::rgb255(5, 5, 5), 26.42, 27.58, 2.4, 2.64);
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, Canvas::rgb255(245, 168, 28),
             {27, 2.52}, 0.0085, 1.06);
}

void lamps(const Kit &kit)
{
    Canvas::Context &context = kit.context;
    // Confines the glow to the front lamp; the red rear lamp below is painted without one.
    context.save();
    context.setShadow({0, 0}, 5, Canvas::srgb(1.0, 0.96, 0.8, 0.95));
    context.setFillColor(Canvas::rgb255(255, 251, 230));
    context.fillPath(Canvas::Path::roundedRect({29.8, 0.86, 0.18, 0.12}, 0.04, Canvas::RadiusRule::Uniform));
    context.restore();

    context.setFillColor(Canvas::rgb255(224, 21, 21));
    context.fillPath(Canvas::Path::roundedRect({0.03, 0.86, 0.14, 0.12}, 0.04, Canvas::RadiusRule::Uniform));
}

} // namespace

void door(const Kit &kit, double center, double open)
{
    Canvas::Context &context = kit.context;
    const double c = center;
    // Half the width of the opening: each leaf moves t away from the centre, so open = 0.5 gives t
    // = 0.31 and a gap of 0.62 m.
    const double t = doorTravel * DoorOpening::clamped(open);

    if (t > 0.01) {
        struct Layer
        {
            double y0, y1;
            QColor color;
        };
        // Painted in array order: the first layer fills the whole opening and the rest go over it.
        // The yellow strip comes last because it overlaps the edge at 0.38 between two others.
        const Layer interior[] = {
            {0.25, 2.72, Canvas::rgb255(239, 226, 190)}, {0.38, 1.1, Canvas::rgb255(201, 206, 211)},
            {1.22, 2.2, Canvas::rgb255(196, 219, 234)},  {2.2, 2.26, Canvas::rgb255(58, 61, 66)},
            {2.58, 2.72, Canvas::rgb255(107, 90, 58)},   {0.25, 0.38, Canvas::rgb255(68, 71, 76)},
            {0.35, 0.4, Canvas::rgb255(242, 194, 0)},
        };
        for (const Layer &layer : interior)
            fillSpan(context, layer.color, c - t, c + t, layer.y0, layer.y1);
        // The upright and its box appear only once the gap is wider than 0.6 m, at an opening of
        // about 0.48.
        if (t > 0.3) {
            context.setStrokeColor(Canvas::rgb255(213, 217, 221));
            context.setLineWidth(0.045);
            context.strokePath(Canvas::Path::line({c, 0.38}, {c, 2.58}));
            context.setFillColor(Canvas::rgb255(242, 194, 0));
            context.fillPath(Canvas::Path::roundedRect({c - 0.07, 1.1, 0.14, 0.28}, 0.03, Canvas::RadiusRule::Uniform));
        }
    }

    // Doors are painted without a clip, so the tables must leave room for the leaves. Fully open,
    // the door at 8.35 reaches from 7.07 to 9.63: just inside its section, which starts at 7.05,
    // and 0.04 m short of the open door at 10.95.
    for (const double left : {c - leafWidth - t, c + t}) {
        const QRectF leaf(left, 0.3, leafWidth, 2.42);
        context.setFillColor(palette().slate);
        context.fillRect(leaf);
        kit.glass(left + 0.07, 0.72, 0.52, 1.92, 0.04, Canvas::rgb255(22, 28, 36));
        context.setStrokeColor(Canvas::rgb255(0, 0, 0, 0.5));
        context.setLineWidth(0.018);
        context.strokeRect(leaf);
    }
}

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    wheels(kit);
    bellows(kit);
    roofBoxes(kit);
    const QColor arm = Canvas::rgb255(111, 116, 121);
    kit.pantograph(15.6, 3.29, TramArt::wireHeightM, arm, arm);
    for (size_t i = 0; i < sections.size(); ++i)
        section(kit, i);
    for (const double center : doors)
        door(kit, center, doorsOpen);
    destinationDisplay(kit, line, headsign);
    if (fleet && !fleet->isEmpty())
        kit.text(*fleet, Canvas::FontWeight::Bold, palette().slate, {27, 0.8}, 0.01, 0.9);
    lamps(kit);
}

} // namespace GenericTram
