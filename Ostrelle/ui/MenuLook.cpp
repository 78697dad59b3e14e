#include "MenuLook.h"

#include "canvas/Fonts.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>

namespace MenuLook {
namespace {

// A popup does not inherit its parent's palette: each is given its window's
// as it is polished, before it is first laid out.
class WindowMenus final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            auto *menu = qobject_cast<QMenu *>(watched);
            const QWidget *parent = menu ? menu->parentWidget() : nullptr;
            if (parent && parent->window()->testAttribute(Qt::WA_SetPalette))
                apply(*menu, WindowPalette::of(*parent->window()));
        }
        return false;
    }
};

} // namespace

void apply(QMenu &menu, const WindowPalette &palette)
{
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(Canvas::FontWeight::Regular);
    font.setPixelSize(textSize);
    // Set only when it changes: a menu that shows lays itself out again on
    // every change of its font.
    if (menu.font() != font)
        menu.setFont(font);
    QPalette colours = palette.toPalette();
    // A style that etches disabled rows draws them once more in the light
    // role, which is white unless set: on the dark ground that would read
    // as enabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Light, palette.window);
    if (menu.palette() != colours)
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

void followWindows(QObject &application)
{
    application.installEventFilter(new WindowMenus(&application));
}

} // namespace MenuLook
