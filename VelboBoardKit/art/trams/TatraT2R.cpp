/*
 * Paints a side view in metres, x growing towards the nose and y upwards. draw works from back to
 * front: bogies and roof equipment first, then the body clipped to bodyPath, which covers their
 * inner edges, then doors, sign, number and lamps on top. The door and window tables count back
 * from the nose, so a span p...q is turned into 14 - q ... 14 - p before it is painted.
 */
#include "art/trams/TatraT2R.h"

#include "TramArt.h"
#include "art/trams/LowFloorTram.h"
#include "art/trams/TatraParts.h"
#include "canvas/Color.h"
#include "canvas/Path.h"

namespace TatraT2R {

namespace {

using Canvas::Path;
using LowFloorTram::between;
using namespace TatraParts;

// Runs from the rear bottom corner up over the roof, down the face and back along the underside.
// With x1 = 14 the brow ends at 13.62, the windscreen starts behind it at 13.38 and its foot
// reaches 13.9.
Path bodyPath(double x0, double x1)
{
    Path path;
    path.moveTo(x0 + 0.35, 0.42);
    path.quadTo({x0, 0.42}, {x0, 1.0});
    path.lineTo(x0 + 0.04, 1.66);
    path.cubicTo({x0 + 0.12, 2.75}, {x0 + 0.45, 3.05}, {x0 + 1.1, 3.05});
    path.lineTo(x1 - 1.15, 3.05);
    path.quadTo({x1 - 0.65, 3.05}, {x1 - 0.42, 2.9});
    // The roof overhang steps back above the windscreen; the face slopes forward below it.
    path.lineTo(x1 - 0.38, 2.62);
    path.lineTo(x1 - 0.62, 2.52);
    path.lineTo(x1 - 0.1, 1.6);
    path.quadTo({x1, 1.45}, {x1, 1.15});
    path.quadTo({x1, 0.42}, {x1 - 0.4, 0.42});
    path.close();
    return path;
}

// The fills overrun both ends by up to 0.2 and rely on the clip set by clippedBody to trim them.
// Later bands cover earlier ones, so red must follow cream, and chrome must follow red to hide its
// lower edge.
void paintBody(const Kit &kit, double l)
{
    Canvas::Context &context = kit.context;
    ArtShapes::fill(context, between(-0.2, l + 0.2, 0, 3.15), cream);
    ArtShapes::fill(context, between(-0.2, l + 0.2, 0.82, 1.6), red);
    ArtShapes::fill(context, between(-0.2, l + 0.2, 0.785, 0.84), chrome);
    ArtShapes::fill(context, between(-0.2, l + 0.2, 0.775, 0.785), Canvas::white(0, 0.3));

    Path roofPath;
    roofPath.moveTo(-0.2, 2.3);
    roofPath.quadTo({0.25, 2.68}, {1.0, 2.68});
    roofPath.lineTo(l - 1.5, 2.68);
    roofPath.quadTo({l - 1.0, 2.68}, {l - 0.85, 2.94});
    roofPath.lineTo(l + 0.2, 2.94);
    roofPath.lineTo(l + 0.2, 3.15);
    roofPath.lineTo(-0.2, 3.15);
    roofPath.close();
    ArtShapes::fill(context, roofPath, roof);

    LowFloorTram::shade(context, 0, l, 0.42, 1.6);
    LowFloorTram::shade(context, 0, l, 2.68, 3.05);
    const QColor bumper(58, 38, 34);
    ArtShapes::fill(context, QRectF(l - 0.95, 0.8, 1.15, 0.12), bumper);
    ArtShapes::fill(context, QRectF(-0.2, 0.8, 1.0, 0.12), bumper);

    const QColor transom = Canvas::blended(cream, 0.35, Qt::black);
    for (const auto &[p, q] : windows) {
        kit.glass(l - q, 1.67, q - p, 0.8, 0.1, glassTint);
        ArtShapes::fill(context, QRectF(l - q, 2.17, q - p, 0.025), transom);
    }
    kit.poly({{l - 1.1, 1.68}, {l - 0.44, 1.68}, {l - 0.8, 2.46}, {l - 1.1, 2.46}}, glassTint);
    kit.poly({{l - 0.33, 1.66}, {l + 0.2, 1.6}, {l + 0.2, 2.52}, {l - 0.7, 2.5}}, QColor(29, 36, 43));
    kit.poly({{-0.2, 1.68}, {0.5, 1.68}, {0.5, 2.45}, {-0.2, 2.45}}, glassTint);
    kit.poly({{l + 0.2, 1.03}, {l + 0.2, 1.17}, {l - 0.25, 1.16}, {l - 1.0, 1.1}, {l - 0.25, 1.05}}, chrome);
}

// The front door is 1.3 m wide: closed, its four leaves are 0.325 each and fill the opening; fully
// open they are 0.0585, too narrow for leaf to glaze. The interior goes first because the leaves
// must cover it.
void door(const Kit &kit, const Span &span, double o)
{
    Canvas::Context &context = kit.context;
    const double x0 = length - span.q;
    const double x1 = length - span.p;
    const double w = span.q - span.p;
    context.save();
    context.clipToRect(QRectF(x0 - 0.02, 0.4, w + 0.04, 2.12));
    doorInterior(context, (x0 + x1) / 2, w / 2, 0.9, 2.5, o);
    foldingLeaves(kit, x0, x1, 2, w / 4 * (1 - 0.82 * o), 0.4, 2.5, cream, {{0.72, 0.84}, {1.66, 0.76}});
    context.restore();
}

} // namespace

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen)
{
    Canvas::Context &context = kit.context;
    for (const double c : {10.2, 3.8})
        bogie(context, c, {0.3, 0.5});
    ArtShapes::fill(context, QRectF(13.9, 0.46, 0.3, 0.1), bolsterGrey);
    fillRounded(context, QRectF(9.9, 3.02, 1.9, 0.13), 0.04, QColor(111, 114, 117));
    kit.diamondPantograph(10.85, 3.13, TramArt::wireHeightM, pantographRed);

    clippedBody(context, bodyPath(0, length), [&] { paintBody(kit, length); });

    // Clamped once for all doors, since doorInterior expects an opening already in range.
    const double o = DoorOpening::clamped(doorsOpen);
    for (const Span &span : doors)
        door(kit, span, o);

    // Fits inside the foremost side pane, 9.88...11.28, and above its bar, which ends at 2.195.
    ArtShapes::fill(context, QRectF(9.92, 2.22, 1.32, 0.23), QColor(16, 16, 16));
    kit.text(line + QStringLiteral("  ") + headsign, Canvas::FontWeight::Heavy, QColor(241, 234, 210), {10.58, 2.335},
             0.008, 1.22);
    if (fleet && !fleet->isEmpty())
        kit.textFixedScale(*fleet, Canvas::FontWeight::Bold, QColor(217, 178, 74), {9.0, 1.2}, 0.011);

    // Reaches 0.04 beyond the nose, so it must be painted outside the body's clip.
    headlamp(context, QRectF(13.94, 0.98, 0.1, 0.24), 0.05);
    fillRounded(context, QRectF(-0.01, 0.95, 0.08, 0.2), 0.03, LowFloorTram::tailLamp);
    LowFloorTram::stroke(context, Path::line({12.95, 2.5}, {12.8, 2.3}), 0.03, wiperGrey);
    fillRounded(context, QRectF(12.7, 1.95, 0.16, 0.41), 0.05, mirrorHead);
}

} // namespace TatraT2R
