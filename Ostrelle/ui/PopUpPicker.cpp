#include "PopUpPicker.h"

#include "WindowPalette.h"

#include <QAbstractItemView>
#include <QEvent>

PopUpPicker::PopUpPicker(QWidget *parent)
    : QComboBox(parent)
{
    paletteToList();
}

void PopUpPicker::showPopup()
{
    paletteToList();
    QComboBox::showPopup();
}

void PopUpPicker::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paletteToList();
}

void PopUpPicker::paletteToList()
{
    // Every role set, so that nothing falls back to the menus' palette: the
    // menu-like list resolves its items' colours against it.
    const QPalette palette = WindowPalette::of(*this).toPalette();
    QAbstractItemView *list = view();
    list->window()->setPalette(palette);
    list->setPalette(palette);
}
