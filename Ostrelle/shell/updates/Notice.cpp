/*
 * Keeps a process-wide list of the message boxes on screen. show() builds a box and lists it; the
 * OK click and the dialog's own finished signal both end in release(), which takes it off the list
 * and deletes it.
 */
#include "Notice.h"

#include "WindowMessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace Notice {
namespace {

QList<QMessageBox *> &list()
{
    static QList<QMessageBox *> notices;
    return notices;
}

void release(QWidget *window)
{
    // Being listed is the condition for release: a window that is no notice, or one already
    // released, is left alone, so a second ending does nothing.
    if (!list().removeIf([window](QMessageBox *box) { return box == window; }))
        return;
    // Deleted later, as this runs inside a signal of the box or its button.
    window->hide();
    window->deleteLater();
}

} // namespace

const QList<QMessageBox *> &open()
{
    return list();
}

void show(const QString &title, const QString &text, Sign sign)
{
    QMessageBox *box = WindowMessageBox::create(title, text);
    if (sign == Sign::warning)
        WindowMessageBox::showWarningSign(*box);
    QAbstractButton *ok = WindowMessageBox::addButton(*box, QStringLiteral("OK"), QMessageBox::AcceptRole, true);
    // The button closes its own notice, nothing else.
    QObject::connect(ok, &QAbstractButton::clicked, box, [ok] { close(ok); });
    // Closed through the window manager (or Escape): released the same way.
    QObject::connect(box, &QDialog::finished, box, [box] { release(box); });
    list().append(box);
    box->show();
    box->raise();
    box->activateWindow();
}

void close(QAbstractButton *button)
{
    if (QWidget *window = button ? button->window() : nullptr)
        release(window);
}

} // namespace Notice
