#pragma once

#include "Kit.h"
#include "canvas/Path.h"

#include <QColor>
#include <QString>

#include <optional>

// The orange rail-lubricating works tram: a 14 m single car with an open deck
// at the rear carrying the lubricant tank, a ladder and a tool box, and a cab
// body at the front. No destination display; its one door never opens.
// Faces +x: rear end at 0, nose at 14.
namespace LubricatorTram {

// Palette.
inline constexpr QColor orange{229, 98, 43};
inline constexpr QColor cream{240, 226, 191};
inline constexpr QColor glassTint{39, 50, 60};
inline constexpr QColor yellow{246, 196, 22};

inline constexpr double length = 14.0;

// The body outline from the rear end x0 to the nose x1: the low deck, the cab
// and its rounded nose, cut out over the front bogie. The light strings walk it.
Canvas::Path bodyPath(double x0, double x1);

// The whole vehicle; an absent or empty fleet paints no number.
void draw(const Kit &kit, const std::optional<QString> &fleet);

} // namespace LubricatorTram
