/*
 * Keeps a process-wide list of message boxes that stay on top without blocking the program: show
 * adds a box, and its OK button leads to close, which takes the box off the list and frees it.
 */
#include "Notice.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace Notice {
namespace {

QList<QMessageBox *> &list()
{
    static QList<QMessageBox *> notices;
    return notices;
}

} // namespace

const QList<QMessageBox *> &open()
{
    return list();
}

void show(const QString &title, const QString &text)
{
    auto *box = new QMessageBox();
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    box->setText(title);
    box->setInformativeText(text);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // The button closes its own notice, nothing else.
    QObject::connect(ok, &QPushButton::clicked, box, [ok] { close(ok); });
    list().append(box);
    box->show();
    box->raise();
    box->activateWindow();
}

void close(QAbstractButton *button)
{
    QWidget *window = button ? button->window() : nullptr;
    if (!window)
        return;
    window->hide();
    list().removeIf([window](QMessageBox *box) { return box == window; });
    // Deletion waits for the event loop because this can run inside the button's own clicked
    // signal; deleting the window at once would destroy the sender mid-emission.
    window->deleteLater();
}

} // namespace Notice
