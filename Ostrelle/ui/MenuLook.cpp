#include "MenuLook.h"

#include "canvas/Fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyleOptionMenuItem>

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

// The check indicators of menu items. The style outlines a check box and a
// radio item's circle in the ground darkened a little, faint on either
// ground, so an unchecked item reads as a plain command. Here they are
// outlined in the secondary colour, which holds 3:1 on the menu's ground in
// both schemes.
class IndicatorStyle final : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuItem && item && item->checkType == QStyleOptionMenuItem::Exclusive) {
            // Laid out and drawn as a check box would be, which drawPrimitive
            // then draws round.
            QStyleOptionMenuItem box = *item;
            box.checkType = QStyleOptionMenuItem::NonExclusive;
            const QScopedValueRollback radio(m_radio, true);
            QProxyStyle::drawControl(element, &box, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu *>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QPalette &colours = option->palette;
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_radio) {
            painter->setPen(QPen(colours.color(QPalette::PlaceholderText), 1));
            painter->setBrush(colours.base());
            painter->drawEllipse(box);
            if (option->state & State_On) {
                const double inset = box.height() * 0.3;
                painter->setPen(Qt::NoPen);
                painter->setBrush(colours.text());
                painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
            }
        } else {
            // The style's own box and check mark, outlined again on top.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            painter->setPen(QPen(colours.color(QPalette::PlaceholderText), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
        }
        painter->restore();
    }

private:
    // While an exclusive item draws.
    mutable bool m_radio = false;
};

// One for every menu, going with the application.
QStyle &indicatorStyle()
{
    static QPointer<IndicatorStyle> style;
    if (!style) {
        style = new IndicatorStyle;
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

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
    if (menu.style() != &indicatorStyle())
        menu.setStyle(&indicatorStyle());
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
