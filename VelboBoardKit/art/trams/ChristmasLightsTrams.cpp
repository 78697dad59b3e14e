/*
 * Lays out the lights of two kinds of tram by tracing strings and garlands along their bodies. The
 * outline is flattened and cut near a point low on the front; on a Tatra car, windows and doors
 * get strings of their own, and swags or icicles decorate the side. Strands are appended in
 * painting order, so later ones lie over earlier ones. Fixed seeds make the picture repeatable.
 */
#include "art/trams/ChristmasLights.h"

#include "art/trams/LubricatorTram.h"
#include "art/trams/TatraT3.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

// The lights of the two trams whose strings follow their body outlines.
namespace ChristmasLights {

namespace {

using Canvas::Path;
using TatraT3::Variant;

// The ring a light string runs round: a rounded rectangle x0...x1, y0...y1.
std::vector<QPointF> ring(double x0, double x1, double y0, double y1, double radius)
{
    return points(Path::roundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), radius, Canvas::RadiusRule::Uniform));
}

// Swags sagging 0.2 m between the doors of the classic car, in the free
// stretches of side wider than 0.6 m; the stretches at the ends stay bare.
void swags(Decoration &out, double x0, double x1, const Tone &tone, const Lighting &lighting)
{
    constexpr double wallHeight = 1.5;
    constexpr int swagPoints = 15;
    std::vector<TatraT3::Span> obstacles(TatraT3::doors(Variant::classic).begin(),
                                         TatraT3::doors(Variant::classic).end());
    // Doors are measured back from x1; the walk below goes from rear to front and needs the
    // farthest one first.
    std::reverse(obstacles.begin(), obstacles.end());
    // A zero-width stop that ends the last stretch at x1 - 0.38 - 0.12 = x1 - 0.5, matching the
    // 0.5 left bare at the rear.
    obstacles.push_back({0.38, 0.38});

    double free = x0 + 0.5;
    for (const TatraT3::Span &obstacle : obstacles) {
        const double gap = (x1 - obstacle.b - 0.12) - free;
        if (gap > 0.6) {
            // Picks the number of swags that brings their width near 1.15 m and still fills the
            // gap: 2.0 / 1.15 is 1.74, so two swags of 1.0.
            const long n = std::max(1L, std::lround(gap / 1.15));
            const double span = gap / double(n);
            for (long k = 0; k < n; ++k) {
                const double start = free + double(k) * span;
                std::vector<QPointF> swag{{start, wallHeight}};
                for (int j = 1; j < swagPoints; ++j) {
                    const double f = double(j) / (swagPoints - 1);
                    // f * (1 - f) peaks at 0.25 in the middle, which times 0.8 gives the 0.2 m
                    // sag.
                    swag.emplace_back(start + f * span, wallHeight - 0.8 * f * (1 - f));
                }
                out.push_back(string(swag, tone, 20 + std::uint64_t(k), lighting));
            }
        }
        free = x1 - obstacle.a + 0.12;
    }
}

// A fringe of icicles of random length under the roof edge, each a short
// wire with bulbs dropping down it. The same seed for every car, so paired
// cars carry the same fringe.
void icicles(Decoration &out, double x0, double x1, const Tone &tone, const Lighting &lighting)
{
    constexpr double top = 2.94;
    const Sizes sizes = Sizes::forPixel(lighting.onePixel);
    const double step = sizes.icicleStep;
    Generator random(11);
    for (double v = x0 + 0.95; v <= x1 - 1;) {
        const double length = (0.3 + 0.7 * random.next()) * 0.3;
        Strand icicle;
        icicle.tone = tone;
        icicle.wire = {{v, top}, {v, top - length}};
        icicle.wireWidth = 2 * sizes.icicleBulb;
        icicle.wireAlpha = 0.5;
        // A length of 0.2 with the smallest step of 0.055 gives bulbs at 0.03, 0.085, 0.14 and
        // 0.195. The number of draws depends on the step, so the fringe can change with the pixel
        // size but not with the twinkle phase.
        for (double d = 0.03; length >= 0.03 && d <= length; d += step) {
            const double b = twinkled(0.65 + 0.35 * random.next(), random, lighting.twinkle);
            icicle.bulbs.push_back({Bulb::Kind::dot, {v, top - d}, sizes.icicleBulb, b});
        }
        out.push_back(std::move(icicle));
        // Scaled like the bulb step, so enlarged bulbs do not crowd the neighbouring icicles.
        v += (0.085 + 0.05 * random.next()) * step / 0.055;
    }
}

void tatraCar(Decoration &out, double x0, Variant car, std::uint64_t garlandSeed, const Lighting &lighting)
{
    const double x1 = x0 + TatraT3::carLength;
    const Tone &tone = car == Variant::classic ? warm() : cool();
    const Split outline = split(points(TatraT3::bodyPath(x0, x1, car == Variant::plf)), 0.075, {x1 - 0.3, 0.42});

    if (car == Variant::classic)
        swags(out, x0, x1, tone, lighting);
    else
        icicles(out, x0, x1, tone, lighting);

    const std::span<const TatraT3::Window> windows = TatraT3::windows(car);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const TatraT3::Window &w = windows[i];
        const std::vector<QPointF> around = ring(x1 - w.b - 0.045, x1 - w.a + 0.045, w.sill - 0.045, 2.585, 0.11);
        if (around.size() >= 2)
            out.push_back(string(around, tone, 40 + i, lighting));
    }
    // 0.045 outside the cab's side window.
    out.push_back(string(ring(x1 - 1.065, x1 - 0.275, 1.635, 2.605, 0.13), tone, 50, lighting));

    const std::span<const TatraT3::Span> doors = TatraT3::doors(car);
    for (std::size_t i = 0; i < doors.size(); ++i) {
        const double rear = x1 - doors[i].b - 0.04;
        const double front = x1 - doors[i].a + 0.04;
        // Open at the bottom: up the rear side, across the top and down the front.
        const QPointF frame[] = {{rear, 0.54}, {rear, 2.56}, {front, 2.56}, {front, 0.54}};
        out.push_back(string(frame, tone, 60 + i, lighting));
    }

    out.push_back(string(outline.skirt, tone, 5, lighting));
    // Appended last to lie over the car's other strings; its seed differs from car to car, unlike
    // theirs.
    out.push_back(garland(outline.over, tone, 0.14, garlandSeed, lighting));
}

} // namespace

Decoration tatraT3(Variant variant, const Lighting &lighting)
{
    Decoration out;
    if (variant == Variant::brno)
        return out;
    const QList<Variant> consist = TatraT3::cars(variant);
    for (qsizetype i = 0; i < consist.size(); ++i)
        tatraCar(out, TatraT3::carPitch * double(i), consist[i], 7 + std::uint64_t(i), lighting);
    return out;
}

Decoration lubricator(const Lighting &lighting)
{
    constexpr double x1 = LubricatorTram::length;
    const Tone &tone = warm();
    const Sizes sizes = Sizes::forPixel(lighting.onePixel);
    Decoration out;

    // A net of bulbs over the lubricant tank, inside its outline.
    Strand net;
    net.tone = tone;
    net.clip = Path::roundedRect(QRectF(2.15, 1.42, 3.75, 1.2), 0.32, 0.5);
    const double pitch = sizes.netPitch;
    Generator random(31);
    for (int row = 0;; ++row) {
        // At the smallest pitch of 0.12 the rows are 0.105 apart, which gives eight from 1.82 to
        // 2.555.
        const double y = 1.82 + row * 0.875 * pitch;
        if (!(y < 2.62))
            break;
        // Odd rows start 0.06 further on, half the smallest pitch, so the bulbs are staggered.
        const double start = x1 - 11.85 + (row % 2 == 0 ? 0.05 : 0.11);
        for (int column = 0;; ++column) {
            const double x = start + column * pitch;
            if (!(x < x1 - 8.1))
                break;
            // Shifts of up to 0.02 either way; separate statements fix the order of the draws.
            const double dx = (random.next() - 0.5) * 0.04;
            const double dy = (random.next() - 0.5) * 0.04;
            const double b = twinkled(0.7 + 0.3 * random.next(), random, lighting.twinkle);
            net.bulbs.push_back({Bulb::Kind::haloed, {x + dx, y + dy}, sizes.netBulb, b});
        }
    }
    out.push_back(std::move(net));

    // The underside stays dark.
    const std::vector<QPointF> over = split(points(LubricatorTram::bodyPath(0, x1)), 0.07, {13.7, 0.46}).over;
    // The top of the cab's rear wall, which rises from the low rear deck.
    const auto wallTop =
        std::find_if(over.begin(), over.end(), [](QPointF p) { return p.x() >= 7.09 && p.y() > 1.96; });
    if (wallTop == over.end()) {
        out.push_back(garland(over, tone, 0.12, 9, lighting));
        return out;
    }
    const std::ptrdiff_t k = wallTop - over.begin();
    // The string takes the points before k and the garland starts at k - 1, so they share a point
    // and leave no gap. With k = 5 they get 0 to 4 and 4 onwards; with k = 0 the string has one
    // point and stays empty while the garland takes the whole line.
    out.push_back(string(std::span(over).first(std::size_t(std::max<std::ptrdiff_t>(k, 1))), tone, 5, lighting));
    out.push_back(
        garland(std::span(over).subspan(std::size_t(std::max<std::ptrdiff_t>(k - 1, 0))), tone, 0.12, 9, lighting));
    return out;
}

} // namespace ChristmasLights
