#include "AppHider.h"

#include "OverlayWindow.h"

#include <QApplication>

void AppHider::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    m_shown.clear();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Menus and tooltips close by themselves. The tray icon is a window of
        // Qt's own on X11: hidden, the tray host undocks it for good, and it is
        // the way back.
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip
            || window->inherits("QSystemTrayIconSys"))
            continue;
        m_shown.append(window);
        window->hide();
    }
    Q_EMIT hiddenChanged(true);
}

void AppHider::unhide()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    const QList<QPointer<QWidget>> shown = std::exchange(m_shown, {});
    for (const QPointer<QWidget> &window : shown) {
        if (!window)
            continue;
        // The board's window takes its level and shape again as it shows.
        if (auto *board = qobject_cast<OverlayWindow *>(window.data()))
            board->present();
        else
            window->show();
    }
    Q_EMIT hiddenChanged(false);
}
