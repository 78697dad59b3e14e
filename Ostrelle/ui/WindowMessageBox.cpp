/*
 * Builds non-modal message boxes in the windows' own colours and type. A new box is coloured light
 * at once, then asks for the desktop's scheme, and the answer recolours it when it arrives.
 * Buttons and the warning sign are added by the caller afterwards. The sign is a pixmap that
 * doesn't follow the palette, so a property on the box records that it has to be drawn again with
 * each scheme.
 */
#include "WindowMessageBox.h"

#include "ReturnKey.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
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

const char *const warningProperty = "velboWarningSign";

// A triangle with rounded corners and an exclamation mark cut out, in a unit
// square.
QPainterPath warningPath()
{
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.1);
    triangle.lineTo(0.93, 0.86);
    triangle.lineTo(0.07, 0.86);
    triangle.closeSubpath();
    // The stroke is centred on the outline, so a width of 0.12 grows the triangle by 0.06 on each
    // side: the base corners at x = 0.07 and 0.93 reach 0.01 and 0.99, still inside the unit
    // square.
    QPainterPathStroker corners;
    corners.setWidth(0.12);
    corners.setJoinStyle(Qt::RoundJoin);
    QPainterPath mark;
    mark.addRoundedRect(QRectF(0.455, 0.33, 0.09, 0.3), 0.045, 0.045);
    mark.addEllipse(QPointF(0.5, 0.73), 0.055, 0.055);
    return triangle.united(corners.createStroke(triangle)).subtracted(mark);
}

void drawSign(QMessageBox &box)
{
    const qreal ratio = box.devicePixelRatioF();
    // The pixmap is sized in device pixels, 64 by 64 at a ratio of 2. With the ratio set before
    // painting starts, the painter counts in 32 logical units, and scaling by signSide stretches
    // the unit path over them.
    QPixmap sign(QSize(signSide, signSide) * ratio);
    sign.setDevicePixelRatio(ratio);
    sign.fill(Qt::transparent);
    QPainter painter(&sign);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(signSide, signSide);
    painter.fillPath(warningPath(), WindowPalette::of(box).primary);
    painter.end();
    box.setIconPixmap(sign);
}

void applyScheme(QMessageBox &box, WindowPalette::Scheme scheme)
{
    WindowPalette::forScheme(scheme).applyTo(box);
    // Comes after applyTo because drawSign takes its colour from the box's palette. A box without
    // the property reads as false and gets no sign.
    if (box.property(warningProperty).toBool())
        drawSign(box);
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
    // Qt's internal object name for the label that shows the title. If no such label is found, the
    // title keeps the smaller text font.
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(boxFont(titleSize, Canvas::FontWeight::Semibold));
    applyScheme(*box, WindowPalette::Scheme::light);
    SystemColorScheme::request(box, [box](WindowPalette::Scheme scheme) { applyScheme(*box, scheme); });
    return box;
}

VelboButtonStyle *addButton(QMessageBox &box, const QString &title, QMessageBox::ButtonRole role, bool prominent)
{
    auto *button = new VelboButtonStyle(title, VelboButtonOptions{prominent, true, std::nullopt});
    box.addButton(button, role);
    // Meant for one button per box: a second prominent one would register the same keys again, and
    // Qt reports those as ambiguous instead of activated.
    if (prominent) {
        // The box opens with the focus on it; once the focus is on another
        // button, Return presses that one (the buttons take it themselves).
        button->setFocus(Qt::OtherFocusReason);
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
            QObject::connect(new QShortcut(QKeySequence(key), &box), &QShortcut::activated, button, [&box, button] {
                if (QAbstractButton *focused = ReturnKey::focusedButton(box))
                    focused->click();
                else
                    button->click();
            });
    }
    return button;
}

void showWarningSign(QMessageBox &box)
{
    box.setProperty(warningProperty, true);
    drawSign(box);
}

} // namespace WindowMessageBox
