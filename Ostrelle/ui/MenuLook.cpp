#include "MenuLook.h"

#include "canvas/Fonts.h"

#include <QMenu>
#include <QPointer>

namespace MenuLook {

void apply(QMenu &menu, const WindowPalette &palette)
{
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(Canvas::FontWeight::Regular);
    font.setPixelSize(textSize);
    // Set only when it changes: a menu that shows lays itself out again on
    // every change of its font.
    if (menu.font() != font)
        menu.setFont(font);
    if (const QPalette colours = palette.toPalette(); menu.palette() != colours)
        menu.setPalette(colours);
}

void followSystem(QMenu &menu)
{
    const auto ask = [target = QPointer<QMenu>(&menu)] {
        SystemColorScheme::request(target, [target](WindowPalette::Scheme scheme) {
            if (target)
                apply(*target, WindowPalette::forScheme(scheme));
        });
    };
    apply(menu, WindowPalette::light());
    ask();
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, ask);
}

} // namespace MenuLook
