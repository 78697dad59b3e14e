#include "FocusRing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QWidget>

namespace {

// Qt marks a window when the keyboard moves its focus and unmarks it only
// when the window opens again, so once Tab was used every later click would
// show a ring. The mouse unmarks it until the keyboard moves the focus.
class KeyboardFocusWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (watched->isWidgetType()) {
                QWidget *window = static_cast<QWidget *>(watched)->window();
                unmark(*window);
                // A choice in a pop-up list is a click in the window of its picker.
                if (window->windowType() == Qt::Popup && window->parentWidget())
                    unmark(*window->parentWidget()->window());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void unmark(QWidget &window)
    {
        if (!window.testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        // A click on something that takes no focus leaves the focus where it was.
        if (QWidget *focused = window.focusWidget())
            focused->update();
    }
};

void watchKeyboardFocus()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new KeyboardFocusWatch(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchKeyboardFocus)

namespace FocusRing {

QColor colour(const WindowPalette &palette, bool onAccentFill)
{
    return onAccentFill ? palette.onAccent : palette.accent;
}

bool shows(const QWidget &control)
{
    const QWidget *window = control.window();
    return control.hasFocus() && window && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter &painter, const QPainterPath &shape, const QColor &colour)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * width);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Only the half of the stroke inside the outline: nothing is drawn past the control.
    const QPainterPath ring = stroker.createStroke(shape).intersected(shape);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(ring);
    painter.restore();
}

void paint(QPainter &painter, const QRectF &rect, double radius, const QColor &colour)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    paint(painter, shape, colour);
}

void paintAround(QPainter &painter, const QRectF &rect, double radius, const QColor &colour)
{
    const double middle = gap + width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    painter.drawRoundedRect(rect.adjusted(-middle, -middle, middle, middle), radius + middle, radius + middle);
    painter.restore();
}

} // namespace FocusRing
