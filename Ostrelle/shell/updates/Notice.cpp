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

void release(QWidget *window)
{
    if (!list().removeIf([window](QMessageBox *box) { return box == window; }))
        return;
    window->hide();
    window->deleteLater();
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
