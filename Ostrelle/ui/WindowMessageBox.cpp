#include "WindowMessageBox.h"

#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QLabel>
#include <QShortcut>

namespace WindowMessageBox {
namespace {

QFont boxFont(int size, Canvas::FontWeight weight)
{
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(weight);
    font.setPixelSize(size);
    return font;
}

} // namespace

QMessageBox *create(const QString &title, const QString &text)
{
    auto *box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    box->setFont(boxFont(textSize, Canvas::FontWeight::Regular));
    box->setText(title);
    box->setInformativeText(text);
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(boxFont(titleSize, Canvas::FontWeight::Semibold));
    WindowPalette::light().applyTo(*box);
    SystemColorScheme::request(box,
                               [box](WindowPalette::Scheme scheme) { WindowPalette::forScheme(scheme).applyTo(*box); });
    return box;
}

VelboButtonStyle *addButton(QMessageBox &box, const QString &title, QMessageBox::ButtonRole role, bool prominent)
{
    auto *button = new VelboButtonStyle(title, VelboButtonOptions{prominent, true, std::nullopt});
    box.addButton(button, role);
    if (prominent) {
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
            QObject::connect(new QShortcut(QKeySequence(key), &box), &QShortcut::activated, button,
                             &QAbstractButton::click);
    }
    return button;
}

} // namespace WindowMessageBox
