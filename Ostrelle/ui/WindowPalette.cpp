/*
 * Translates between the windows' five colours and a QPalette, and passes on the desktop's light
 * or dark choice. A fixed set of colours is spread over the palette roles and put on a window;
 * drawing code later reads the same roles back, so it needn't be told which scheme is in use.
 * Scheme requests go to an installed source if there is one, otherwise to a native source shared
 * by the whole process.
 */
#include "WindowPalette.h"

#include "ColorSchemeSource.h"

#include <QWidget>

#include <memory>

namespace {

constexpr double disabledOpacity = 0.35;

} // namespace

WindowPalette WindowPalette::light()
{
    WindowPalette p;
    p.scheme = Scheme::light;
    p.window = QColor(0xf2, 0xf2, 0xf4);
    p.primary = QColor(0x1d, 0x1d, 0x1f);
    p.secondary = QColor(0x1d, 0x1d, 0x1f, 170); // 4.5:1 also on the tinted grounds
    p.accent = QColor(9, 9, 9);
    p.onAccent = Qt::white;
    return p;
}

WindowPalette WindowPalette::dark()
{
    WindowPalette p;
    p.scheme = Scheme::dark;
    p.window = QColor(0x26, 0x26, 0x28);
    p.primary = QColor(0xf5, 0xf5, 0xf7);
    p.secondary = QColor(0xf5, 0xf5, 0xf7, 150);
    p.accent = Qt::white;
    p.onAccent = Qt::black;
    return p;
}

WindowPalette WindowPalette::forScheme(Scheme scheme)
{
    return scheme == Scheme::dark ? dark() : light();
}

WindowPalette WindowPalette::of(const QPalette &palette)
{
    WindowPalette p;
    p.window = palette.color(QPalette::Window);
    p.primary = palette.color(QPalette::WindowText);
    p.secondary = palette.color(QPalette::PlaceholderText);
    p.accent = palette.color(QPalette::Highlight);
    p.onAccent = palette.color(QPalette::HighlightedText);
    // A QPalette has no field for the scheme, so it is judged from the ground's lightness: about
    // 0.95 for the light window colour and 0.15 for the dark one, well to either side of 0.5.
    p.scheme = p.window.lightnessF() < 0.5 ? Scheme::dark : Scheme::light;
    return p;
}

WindowPalette WindowPalette::of(const QWidget &widget)
{
    // A widget's palette has its current group set from the widget's state, so a disabled widget
    // gives the faded text colours here.
    return of(widget.palette());
}

QPalette WindowPalette::toPalette() const
{
    QPalette p;
    // The same colours go into all three groups, so a window doesn't change its look when it loses
    // activation.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, window);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::WindowText, primary);
        p.setColor(group, QPalette::Text, primary);
        p.setColor(group, QPalette::ButtonText, primary);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, onAccent);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, primary);
    }
    // Disabled controls fade their text and symbols, in both schemes.
    const QColor faded = primaryAt(disabledOpacity);
    // Has to follow the loop, which also writes the full-strength colours into the disabled group.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, faded);
    // 0.35 * 0.8 = 0.28, so a disabled placeholder stays fainter than disabled text.
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, primaryAt(disabledOpacity * 0.8));
    return p;
}

void WindowPalette::applyTo(QWidget &window) const
{
    window.setPalette(toPalette());
    window.setAutoFillBackground(true);
    window.update();
}

QColor WindowPalette::primaryAt(double opacity) const
{
    return withOpacity(primary, opacity);
}

// Scales the alpha the colour already has instead of replacing it: the light scheme's secondary,
// with alpha 170, comes out at 85 for an opacity of 0.5.
QColor WindowPalette::withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

namespace SystemColorScheme {

namespace {

// Only the pointer is kept, so a source set here must stay alive until it is replaced or reset to
// null.
ColorSchemeSource *installed = nullptr;

ColorSchemeSource &source()
{
    if (installed)
        return *installed;
    // Created by the first request that finds no installed source, then kept until the process
    // ends; a source installed beforehand keeps it from being made.
    static const std::unique_ptr<ColorSchemeSource> desktop = ColorSchemeSource::createNative();
    return *desktop;
}

} // namespace

void request(QObject *context, std::function<void(WindowPalette::Scheme)> done)
{
    source().request(context, [done = std::move(done)](ColorSchemeSource::Scheme scheme) {
        done(scheme == ColorSchemeSource::Scheme::dark ? WindowPalette::Scheme::dark : WindowPalette::Scheme::light);
    });
}

void setSource(ColorSchemeSource *source)
{
    installed = source;
}

} // namespace SystemColorScheme
