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
    menu.setFont(font);
    menu.setPalette(palette.toPalette());
}

void followSystem(QMenu &menu)
{
    const auto ask = [target = QPointer<QMenu>(&menu)] {
        SystemColorScheme::request(target, [target](WindowPalette::Scheme scheme) {
            if (target)
                apply(*target, WindowPalette::forScheme(scheme));
        });
    };
    if (!menu.testAttribute(Qt::WA_SetPalette))
        apply(menu, WindowPalette::light());
    ask();
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, ask);
}

} // namespace MenuLook
