#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>

class ColorSchemeSource;
class QWidget;

// The colours the windows draw with, in a light and a dark form. Widgets
// read them back from their QPalette, so a window set to one scheme draws
// every child in it.
struct WindowPalette
{
    enum class Scheme { light, dark };

    Scheme scheme = Scheme::light;
    QColor window;    // the window's ground
    QColor primary;   // text and the tints made from it
    QColor secondary; // secondary text and symbols
    QColor accent;    // focus rings, check marks, prominent buttons
    QColor onAccent;  // text on the accent

    static WindowPalette light();
    static WindowPalette dark();
    static WindowPalette forScheme(Scheme scheme);
    // What a widget's palette holds (one that applyTo set, or Qt's own).
    static WindowPalette of(const QPalette &palette);
    static WindowPalette of(const QWidget &widget);

    QPalette toPalette() const;
    // Sets the palette on the window and every widget in it.
    void applyTo(QWidget &window) const;

    // `primary` at an opacity: the tints of capsules, chips and badges.
    QColor primaryAt(double opacity) const;
    static QColor withOpacity(QColor colour, double opacity);

    bool operator==(const WindowPalette &) const = default;
};

// The desktop's light or dark choice, from the platform's colour-scheme
// source (the desktop portal's appearance setting).
namespace SystemColorScheme {

// Asks the source without blocking and calls `done` once on the main thread,
// with light when the desktop gives no choice. `context` going away drops the
// answer.
void request(QObject *context, std::function<void(WindowPalette::Scheme)> done);

// What request asks: the desktop's own (made on first use) unless another is
// set here. Not owned; null goes back to the desktop's.
void setSource(ColorSchemeSource *source);

} // namespace SystemColorScheme
