#pragma once

#include <QFont>
#include <QString>

namespace Canvas {

// The weights of the system font the drawings ask for, and the Inter face
// that stands for each: Regular 400, Medium 500, Semibold 600, Bold 700,
// Heavy 800 (ExtraBold), Black 900.
enum class FontWeight { Regular, Medium, Semibold, Bold, Heavy, Black };

namespace Fonts {

// Registers the Inter faces with the application's font database, once,
// safely from any thread (needs a QGuiApplication). Pictures then do not
// depend on what else is installed. Returns whether Inter is available.
bool ensureRegistered();

// Inter in the weight at pixelSize (one pixel per user unit), unhinted;
// falls back to the default sans-serif font in that weight when Inter is
// missing.
QFont font(FontWeight weight, int pixelSize = 20);

// The numeric weight (400, 500, ... 900).
int numericWeight(FontWeight weight);

} // namespace Fonts
} // namespace Canvas
