#pragma once

// The body sections of the Iveco Streetway and Urbanway buses. Internal to
// their drawings.

#include "art/road/PIDBusLivery.h"
#include "canvas/Path.h"

#include <QString>

#include <optional>
#include <span>

struct Kit;

namespace BusIvecoStreetwayBody {

// The Streetway's section outline a...b of a bus whose nose is at `nose`:
// the rear profile when a is 0, the nose profile when b is the nose, square
// articulation ends otherwise.
Canvas::Path outline(double a, double b, double nose);

// The square articulation ends of a section under a roof at roofTop.
void articulationStart(Canvas::Path &path, double a, double roofTop);
void articulationEnd(Canvas::Path &path, double b, double roofTop);

// One section a...b of an articulated Iveco bus and what lies on it: each
// axle, pane and marker strictly inside it.
struct Section
{
    double a = 0;
    double b = 0;
    Canvas::Path outline;
    PIDBusLivery::Heights heights;
    PIDBusLivery::Section panes;
    std::span<const PIDBusLivery::Range> reds;
    std::span<const double> axles;
    std::span<const PIDBusLivery::Pane> paneList;
    std::span<const double> markers;
    // The rear end of the rear section and the front face of the front one.
    void (*tailEnd)(const Kit &) = nullptr;
    void (*noseFace)(const Kit &) = nullptr;
};

// Paints the section clipped to its outline (livery, arches, panes, ends,
// markers, the dark joint edge at its articulation end) and strokes the outline.
void section(const Kit &kit, const Section &section, const QString &line, const QString &headsign,
             const std::optional<QString> &fleet);

} // namespace BusIvecoStreetwayBody
