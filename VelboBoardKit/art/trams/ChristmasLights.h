#pragma once

#include "art/trams/TatraT3Variant.h"
#include "canvas/Path.h"

#include <QColor>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Canvas {
class Context;
}

// The Christmas light strings hung on decorated vehicles, as layout and
// painting apart: the layout functions are pure and return the strands (a
// wire or band with its bulbs) in the order they are painted; paint() puts
// them into a context in metres. Every random choice comes from a fixed seed,
// and every bulb draws the same number of values whether or not it twinkles,
// so the steady picture and all twinkle frames place the same bulbs.
namespace ChristmasLights {

// The pale colour of the bulbs and the saturated colour of their wire, the
// star halos and the glow around everything. Both opaque.
struct Tone
{
    QColor bulb;
    QColor glow;

    friend bool operator==(const Tone &, const Tone &) = default;
};

const Tone &cool();
const Tone &warm();

// The seeded generator: a 64-bit linear congruential state whose every step
// yields one draw in [0, 1] from 24 of its upper bits.
class Generator
{
public:
    explicit Generator(std::uint64_t seed)
        : m_state(seed)
    {
    }
    double next();

private:
    std::uint64_t m_state;
};

// Every bulb's last two draws: its twinkle test and phase offset. Returns
// the steady brightness, or in a twinkle frame for a bulb whose test passes a
// pulse of one or two sine periods per sixteen frames, so the frames loop.
double twinkled(double steady, Generator &random, const std::optional<double> &phase);

// What the layout needs of the picture: the size of one device pixel in
// metres and the twinkle phase (absent in the steady picture, 0 <= phase < 1
// in a twinkle frame).
struct Lighting
{
    double onePixel = 0;
    std::optional<double> twinkle;
};

// Bulb radii and spacings for a picture: never below 1.2 device pixels in
// radius, the spacings growing in proportion when the bulbs do.
struct Sizes
{
    double bulb = 0; // strings, garlands, swags, rings
    double stringSpacing = 0;
    double garlandSpacing = 0;
    double icicleBulb = 0;
    double icicleStep = 0;
    double netBulb = 0;
    double netPitch = 0;

    static Sizes forPixel(double onePixel);
};

// A bulb. Dots are plain discs, stars add a halo and a cross of rays, and
// the tank net's bulbs sit in a halo of their own.
struct Bulb
{
    enum class Kind { dot, star, haloed };

    Kind kind = Kind::dot;
    QPointF centre;
    double radius = 0;
    // Alpha of the bulb colour, after the twinkle.
    double brightness = 1;
    // A star's size and brightness, 1 in the steady picture.
    double strength = 1;

    friend bool operator==(const Bulb &, const Bulb &) = default;
};

// One strand: its wire (or a garland's band) stroked through the points in
// the glow colour, then its bulbs in order. A strand can hang inside a clip.
struct Strand
{
    Tone tone;
    std::vector<QPointF> wire;
    double wireWidth = 0;
    double wireAlpha = 0.3;
    std::vector<Bulb> bulbs;
    std::optional<Canvas::Path> clip;

    friend bool operator==(const Strand &, const Strand &) = default;
};

using Decoration = std::vector<Strand>;

// ---- Outlines

// The path flattened into one polyline: lines as they are, quadratic curves
// in 12 steps, cubic ones in 16, a close back to its subpath's start; points
// closer than 1 mm to the last one kept are dropped. Subpaths are joined.
std::vector<QPointF> points(const Canvas::Path &path);

// Each point of the closed polygon moved by distance towards its inside,
// whichever way it runs. Fewer than three points come back unchanged.
std::vector<QPointF> inset(std::span<const QPointF> points, double distance);

// An outline offset inwards and cut at the point nearest to noseFoot (the
// first of equally near ones, measured before the offset): over runs from the
// start to that point, skirt from it to the end; both hold it. An empty
// outline gives two empty lists.
struct Split
{
    std::vector<QPointF> over;
    std::vector<QPointF> skirt;
};
Split split(std::span<const QPointF> outline, double insetBy, QPointF noseFoot);

// Where bulbs hang along a polyline every spacing of its length, the first on
// its first point, each with the unit direction of the segment it lies on.
struct Place
{
    QPointF point;
    QPointF direction;
};
std::vector<Place> along(std::span<const QPointF> points, double spacing);

// ---- Strands (nothing for fewer than two points)

// A single row of bulbs on a thin wire.
Strand string(std::span<const QPointF> points, const Tone &tone, std::uint64_t seed, const Lighting &lighting);
// A wide band of bulbs scattered across its width, a few of them stars.
Strand garland(std::span<const QPointF> points, const Tone &tone, double width, std::uint64_t seed,
               const Lighting &lighting);

// ---- The two models whose strings follow their body outlines

// Every light of a Tatra T3 consist (never drawn for the Brno variant).
Decoration tatraT3(TatraT3::Variant variant, const Lighting &lighting);
// Every light of the rail-lubricating works tram, the net on its tank first.
Decoration lubricator(const Lighting &lighting);

// ---- Painting

// Paints the strands in order into a context in metres. Sets the colours and
// line settings it needs and leaves them so; saves and restores around a clip.
void paint(Canvas::Context &context, const Decoration &decoration);

} // namespace ChristmasLights
