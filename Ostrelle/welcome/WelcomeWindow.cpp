#include "WelcomeWindow.h"

#include "L.h"
#include "WelcomeView.h"
#include "WindowShaper.h"
#include "WindowPlacement.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

WelcomeWindow::WelcomeWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title());
    setMinimumSize(WelcomeView::smallestSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(WelcomeView::usualSize);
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

void WelcomeWindow::showCentred(Size size)
{
    m_size = size;
    // A tiling manager would tile it at whatever width its other windows
    // leave, cutting off its steps and buttons: made, and marked, before it
    // maps.
    winId();
    WindowShaper::floatsWhereTiled(*windowHandle());
    fit();
    WindowPlacement::centre(*this);
    m_awaitsFrame = !WindowPlacement::knownFrameMargins(*this);
    show();
    raise();
    activateWindow();
}

void WelcomeWindow::fit()
{
    if (m_size == Size::usual) {
        resize(WelcomeView::usualSize);
        return;
    }
    const QSize room = WindowPlacement::largestContent(*this);
    resize(WelcomeView::usualSize.boundedTo(room).expandedTo(WelcomeView::smallestSize));
}

void WelcomeWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Framed now, just after it was placed: sized and centred for the real frame.
    if (m_awaitsFrame && WindowPlacement::knownFrameMargins(*this)) {
        m_awaitsFrame = false;
        fit();
        WindowPlacement::centre(*this);
    }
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
