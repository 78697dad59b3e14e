#include "SettingsWindow.h"

#include "L.h"
#include "SettingsView.h"
#include "WindowPlacement.h"

#include <QKeyEvent>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(L::pick(QStringLiteral("Nastavení Velba"), QStringLiteral("Velbo Settings")));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is exactly as large as the view, and follows it when rows
    // come and go.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    WindowPalette::light().applyTo(*this);
}

void SettingsWindow::present(SettingsView *view)
{
    const bool wasVisible = isVisible();
    if (m_view) {
        // Out of the window at once; deleted once the event that got here is done.
        layout()->removeWidget(m_view);
        m_view->hide();
        m_view->setParent(nullptr);
        m_view->deleteLater();
    }
    m_view = view;
    layout()->addWidget(view);
    WindowPalette::of(*this).applyTo(*this);
    fit(!wasVisible);
    // Sized for a guessed frame until the window manager has framed it.
    m_awaitsFrame = !WindowPlacement::knownFrameMargins(*this);
    show();
    raise();
    activateWindow();
}

void SettingsWindow::fit(bool centred)
{
    // Title bar and footer inside the screen's free area, however many rows show.
    m_view->setHeightLimit(WindowPlacement::largestContent(*this).height());
    layout()->activate();
    adjustSize();
    if (centred)
        WindowPlacement::centre(*this);
    else
        WindowPlacement::keepInside(*this);
}

void SettingsWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Framed now, just after it was placed: sized and centred for the real frame.
    if (m_awaitsFrame && m_view && WindowPlacement::knownFrameMargins(*this)) {
        m_awaitsFrame = false;
        fit(true);
    }
}

void SettingsWindow::setScheme(WindowPalette::Scheme scheme)
{
    m_schemeForced = true;
    WindowPalette::forScheme(scheme).applyTo(*this);
}

void SettingsWindow::followSystemScheme()
{
    SystemColorScheme::request(this, [this](WindowPalette::Scheme scheme) {
        if (!m_schemeForced)
            WindowPalette::forScheme(scheme).applyTo(*this);
    });
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes, as in the other windows; a control that uses the key
    // (an open list) takes it first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
