#pragma once

#include <QColor>

#include <initializer_list>
#include <vector>

namespace Canvas {

// Colour stops for Context::drawLinearGradient. Colours are interpolated
// componentwise (unpremultiplied) in sRGB between stops, so a stop's colour
// does not darken as its alpha falls; before the first and after the last stop the end colours hold.
struct Gradient
{
    struct Stop
    {
        double location = 0;
        QColor color;

        friend bool operator==(const Stop &, const Stop &) = default;
    };

    std::vector<Stop> stops;

    Gradient() = default;
    Gradient(std::initializer_list<Stop> list)
        : stops(list)
    {
    }

    // Usable: at least one stop with a finite location and a valid colour.
    bool isValid() const;

    // The shared four-stop panel shading: white alpha 0.16 at 0, white alpha 0
    // at 0.30, black alpha 0 at 0.72, black alpha 0.16 at 1. The light end is
    // at location 0.
    static Gradient panelShading();

    friend bool operator==(const Gradient &, const Gradient &) = default;
};

} // namespace Canvas
