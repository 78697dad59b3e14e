#include "WelcomeWindow.h"

#include "L.h"
#include "WelcomeView.h"
#include "WindowPlacement.h"

#include <QKeyEvent>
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
    return L::pick(QStringLiteral("Vítejte ve Velbu"), QStringLiteral("Welcome to Velbo"));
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
    WindowPlacement::centre(*this);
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
