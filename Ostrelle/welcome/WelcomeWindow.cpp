#include "WelcomeWindow.h"

#include "L.h"
#include "WelcomeView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

WelcomeWindow::WelcomeWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title());
    setMinimumSize(WelcomeView::minimumSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(WelcomeView::minimumSize);
}

QString WelcomeWindow::title()
{
    return L::pick(QStringLiteral("Vítejte v Velbo"), QStringLiteral("Welcome to Velbo"));
}

void WelcomeWindow::setView(WelcomeView *view)
{
    if (m_view)
        delete m_view;
    m_view = view;
    if (view)
        layout()->addWidget(view);
}

void WelcomeWindow::showCentred()
{
    resize(WelcomeView::minimumSize);
    if (const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void WelcomeWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
