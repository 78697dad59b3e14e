#include "TrayItem.h"

#include "DataTools.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

namespace {

// The tram symbol on a 16-unit grid: a car body with two windows, the
// pantograph and the wheels.
QPainterPath tramPath()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 4.5, 10, 8.5), 2, 2);
    QPainterPath windows;
    windows.addRoundedRect(QRectF(4.5, 6, 3, 3), 0.6, 0.6);
    windows.addRoundedRect(QRectF(8.5, 6, 3, 3), 0.6, 0.6);
    QPainterPath lamps;
    lamps.addEllipse(QPointF(5.3, 11), 0.8, 0.8);
    lamps.addEllipse(QPointF(10.7, 11), 0.8, 0.8);
    QPainterPath path = body.subtracted(windows).subtracted(lamps);
    QPainterPath pole;
    pole.addRect(QRectF(7.4, 2, 1.2, 2.6));
    pole.addRect(QRectF(5, 1.2, 6, 1.1));
    path = path.united(pole);
    QPainterPath wheels;
    wheels.addEllipse(QPointF(5.5, 14), 1.1, 1.1);
    wheels.addEllipse(QPointF(10.5, 14), 1.1, 1.1);
    return path.united(wheels);
}

} // namespace

TrayItem::TrayItem(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_menu(std::make_unique<QMenu>())
{
    m_tray.setIcon(icon());
    m_tray.setToolTip(QStringLiteral("Velbo"));
    m_tray.setContextMenu(m_menu.get());
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayItem::opening);
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (m_hooks.activated)
            m_hooks.activated();
        // A plain click opens the menu too, as the second button does.
        if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    rebuild();
}

TrayItem::~TrayItem() = default;

QIcon TrayItem::icon()
{
    const QIcon themed = QIcon::fromTheme(iconName);
    if (!themed.isNull() && !themed.availableSizes().isEmpty())
        return themed;
    return tramSymbol();
}

QIcon TrayItem::tramSymbol()
{
    QIcon icon;
    const QPainterPath path = tramPath();
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.fillPath(path, QColor(0xbe, 0xbe, 0xbe));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void TrayItem::show()
{
    m_tray.show();
}

void TrayItem::opening()
{
    if (m_hooks.opening)
        m_hooks.opening();
    fill();
}

void TrayItem::rebuild()
{
    // An open menu stays as it opened: clearing it would close it under the
    // pointer and delete the action being chosen. It is filled anew at the
    // next opening.
    if (m_menu->isVisible())
        return;
    fill();
}

void TrayItem::fill()
{
    m_menu->clear();
    if (!m_hooks.state)
        return;
    for (const StatusMenu::Row &row : StatusMenu::rows(m_hooks.state())) {
        if (row.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(row.title);
        action->setEnabled(row.enabled);
        if (row.checked) {
            action->setCheckable(true);
            action->setChecked(*row.checked);
        }
        if (!row.shortcut.isEmpty()) {
            action->setShortcut(row.shortcut);
            // Shown only: the application-wide shortcuts act on these keys.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        if (!row.command)
            continue;
        const Command command = *row.command;
        const QString id = row.departureID;
        connect(action, &QAction::triggered, this, [this, command, id] {
            if (m_hooks.perform)
                m_hooks.perform(command, id);
        });
    }
}

QString TrayItem::statusLine() const
{
    const bool visible = m_tray.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    const QRect frame = visible ? m_tray.geometry() : QRect();
    const QScreen *screen = frame.isEmpty() ? nullptr : QGuiApplication::screenAt(frame.center());
    const QRect screenFrame = screen ? screen->geometry() : QRect();
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("visible: ") + flag(visible) + QStringLiteral(" window: ") + DataTools::rectText(frame)
        + QStringLiteral(" screen: ") + DataTools::rectText(screenFrame) + QStringLiteral(" occluded: ")
        + flag(frame.isEmpty());
}
