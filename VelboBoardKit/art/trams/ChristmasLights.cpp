/*
 * Turns outlines into rows of bulbs whose places and brightness repeat exactly for the same input.
 * A path is flattened by points(), can be moved inwards and cut by split(), and is walked by
 * along(), whose places string() and garland() turn into bulbs. Both start a fresh Generator from
 * their seed and scale bulbs and gaps through Sizes. The draws per bulb must keep their number and
 * order, as one more or less would shift the values of the bulbs after it.
 */
#include "art/trams/ChristmasLights.h"

#include "canvas/Color.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ChristmasLights {

namespace {

// Points closer than this to the last point kept add nothing to a polyline.
constexpr double samePoint = 0.001;
// Steps of a flattened quadratic and cubic curve.
constexpr int quadSteps = 12;
constexpr int cubicSteps = 16;

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

QPointF quadAt(QPointF p0, QPointF c, QPointF p1, double t)
{
    const double s = 1 - t;
    return s * s * p0 + 2 * s * t * c + t * t * p1;
}

QPointF cubicAt(QPointF p0, QPointF c1, QPointF c2, QPointF p1, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p1;
}

} // namespace

const Tone &cool()
{
    static const Tone tone{Canvas::rgb255(244, 250, 255), Canvas::rgb255(111, 180, 255)};
    return tone;
}

const Tone &warm()
{
    static const Tone tone{Canvas::rgb255(255, 247, 220), Canvas::rgb255(255, 184, 74)};
    return tone;
}

double twinkled(double brightness, Generator &random, const std::optional<double> &phase)
{
    const double w = random.next();
    const double q = random.next();
    if (!phase || w <= 0.5)
        return brightness;
    const double rate = w > 0.85 ? 2 : 1;
    // Swings between 0.12 and 1, replacing the steady brightness: with rate 1 and q = 0, phase
    // 0.25 gives 1 and phase 0.75 gives 0.12. The rate is a whole number, so phase 1 would match
    // phase 0.
    return 0.12 + 0.88 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * (rate * *phase + q)));
}

double Generator::next()
{
    // Unsigned overflow wraps, which serves as the generator's modulus of 2^64. The divisor below
    // is the largest 24-bit value, so 1 itself can come out.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double((m_state >> 33) & 0xFFFFFF) / 16777215.0;
}

Sizes Sizes::forPixel(double onePixel)
{
    // 1.2 device pixels; a bulb radius below it would vanish in the picture.
    const double h = 1.2 * onePixel;
    // A radius and its spacing grow by one factor only while grown() gets the same minimum as the
    // radius. With onePixel = 0.05, h is 0.06, the bulb goes from 0.027 to 0.06 and the string
    // spacing from 0.075 to about 0.167.
    const auto grown = [h](double least) { return std::max(1.0, h / least); };
    Sizes s;
    s.bulb = std::max(0.027, h);
    s.stringSpacing = 0.075 * grown(0.027);
    s.garlandSpacing = 0.042 * grown(0.027);
    s.icicleBulb = std::max(0.024, h);
    s.icicleStep = 0.055 * grown(0.024);
    s.netBulb = std::max(0.026, h);
    s.netPitch = 0.12 * grown(0.026);
    return s;
}

std::vector<QPointF> points(const Canvas::Path &path)
{
    using Kind = Canvas::Path::ElementKind;
    std::vector<QPointF> out;
    QPointF subpathStart;
    const auto add = [&out](QPointF p) {
        // Measured from the last point kept, not the last one offered, so a run of tiny steps
        // still leaves a point once it has covered 1 mm.
        if (out.empty() || length(p - out.back()) >= samePoint)
            out.push_back(p);
    };
    const auto last = [&out] { return out.empty() ? QPointF() : out.back(); };

    for (const Canvas::Path::Element &e : path.elements()) {
        switch (e.kind) {
        case Kind::MoveTo:
            subpathStart = e.points[0];
            add(subpathStart);
            break;
        case Kind::LineTo:
            add(e.points[0]);
            break;
        case Kind::QuadTo: {
            const QPointF from = last();
            for (int i = 1; i <= quadSteps; ++i)
                add(quadAt(from, e.points[0], e.points[1], double(i) / quadSteps));
            break;
        }
        case Kind::CubicTo: {
            const QPointF from = last();
            for (int i = 1; i <= cubicSteps; ++i)
                add(cubicAt(from, e.points[0], e.points[1], e.points[2], double(i) / cubicSteps));
            break;
        }
        case Kind::Close:
            add(subpathStart);
            break;
        }
    }
    return out;
}

std::vector<QPointF> inset(std::span<const QPointF> points, double distance)
{
    const std::size_t n = points.size();
    if (n < 3)
        return {points.begin(), points.end()};

    // The shoelace sum is positive for a polygon running counter-clockwise in
    // y-up space, whose inside lies to the left of its direction.
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[(i + 1) % n];
        sum += a.x() * b.y() - a.y() * b.x();
    }
    const double sign = sum > 0 ? 1 : -1;

    std::vector<QPointF> out;
    out.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at j =
        // 0. The chord between the neighbours stands in for the tangent and is turned 90 degrees
        // below: at a square's corner with distance 0.1 the point moves along the diagonal and
        // ends about 0.07 from either side.
        const QPointF chord = points[(j + 1) % n] - points[(j + n - 1) % n];
        const QPointF t = chord / std::max(length(chord), 0.0001);
        out.push_back(points[j] + sign * distance * QPointF(-t.y(), t.x()));
    }
    return out;
}

Split split(std::span<const QPointF> outline, double insetBy, QPointF noseFoot)
{
    if (outline.empty())
        return {};
    const std::vector<QPointF> offset = inset(outline, insetBy);
    std::size_t k = 0;
    double nearest = length(outline[0] - noseFoot);
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const double d = length(outline[i] - noseFoot);
        if (d < nearest) {
            nearest = d;
            k = i;
        }
    }
    const auto at = offset.begin() + std::ptrdiff_t(k);
    // inset() keeps count and order, so index k found on the outline fits the offset points. With
    // 5 points and k = 3, over gets points 0 to 3 and skirt gets 3 and 4.
    return Split{{offset.begin(), at + 1}, {at, offset.end()}};
}

std::vector<Place> along(std::span<const QPointF> points, double spacing)
{
    std::vector<Place> out;
    // Written as a negation so that NaN is refused as well; a zero spacing would keep the loop
    // below from ending.
    if (!(spacing > 0) || !std::isfinite(spacing))
        return out;
    // The path length still to go to the next bulb.
    double t = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF d = points[i + 1] - a;
        const double l = length(d);
        if (!(l > 0) || !std::isfinite(l))
            continue;
        const QPointF direction = d / l;
        // The bulb that lands exactly on a segment's end is the only one
        // there: the next segment continues one spacing further on.
        for (; t <= l; t += spacing)
            out.push_back({a + t * direction, direction});
        // Carries the remainder over a bend: with spacing 0.3 and a segment of 1.0, bulbs stand at
        // 0, 0.3, 0.6 and 0.9, and the next comes 0.2 into the following segment.
        t -= l;
    }
    return out;
}

Strand string(std::span<const QPointF> points, const Tone &tone, std::uint64_t seed, const Lighting &lighting)
{
    Strand strand;
    strand.tone = tone;
    if (points.size() < 2)
        return strand;
    const Sizes sizes = Sizes::forPixel(lighting.onePixel);
    strand.wire.assign(points.begin(), points.end());
    strand.wireWidth = 2 * sizes.bulb;
    strand.wireAlpha = 0.3;

    Generator random(seed);
    for (const Place &place : along(points, sizes.stringSpacing)) {
        const double b = 0.7 + 0.3 * random.next();
        strand.bulbs.push_back({Bulb::Kind::dot, place.point, sizes.bulb, twinkled(b, random, lighting.twinkle)});
    }
    return strand;
}

Strand garland(std::span<const QPointF> points, const Tone &tone, double width, std::uint64_t seed,
               const Lighting &lighting)
{
    Strand strand;
    strand.tone = tone;
    if (points.size() < 2)
        return strand;
    const Sizes sizes = Sizes::forPixel(lighting.onePixel);
    strand.wire.assign(points.begin(), points.end());
    strand.wireWidth = width + 0.04;
    strand.wireAlpha = 0.3;

    Generator random(seed);
    for (const Place &place : along(points, sizes.garlandSpacing)) {
        const double offset = (random.next() - 0.5) * width;
        const double starTest = random.next();
        // The argument's draw is finished before twinkled() makes its two, so each bulb uses five
        // draws in a fixed order.
        const double b = twinkled(0.6 + 0.4 * random.next(), random, lighting.twinkle);
        const QPointF centre = place.point + offset * QPointF(-place.direction.y(), place.direction.x());
        if (starTest <= 0.94) {
            strand.bulbs.push_back({Bulb::Kind::dot, centre, sizes.bulb, b});
        } else {
            // In a twinkle frame a star's size follows the square of its brightness, so 0.5 gives
            // 0.25. The painter goes by this strength for a star and not by its brightness.
            const double strength = lighting.twinkle ? b * b : 1.0;
            strand.bulbs.push_back({Bulb::Kind::star, centre, sizes.bulb, b, strength});
        }
    }
    return strand;
}

} // namespace ChristmasLights
