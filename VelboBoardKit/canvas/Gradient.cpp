/*
 * Tells whether a gradient has a usable stop, and builds the shared panel shading.
 */
#include "canvas/Gradient.h"

#include "canvas/Color.h"

#include <cmath>

namespace Canvas {

bool Gradient::isValid() const
{
    for (const Stop &s : stops) {
        if (std::isfinite(s.location) && s.color.isValid())
            return true;
    }
    return false;
}

Gradient Gradient::panelShading()
{
    // Both middle stops have alpha 0, so the change from white to black between them is not seen.
    return Gradient{
        {0.0, white(1, 0.16)},
        {0.30, white(1, 0)},
        {0.72, white(0, 0)},
        {1.0, white(0, 0.16)},
    };
}

} // namespace Canvas
