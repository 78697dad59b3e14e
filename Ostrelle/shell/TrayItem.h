#pragma once

#include "StatusMenu.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

// The tray item with its departures menu. The menu is built anew on every
// opening and on every store change while it is closed: some tray hosts read
// the menu without announcing that it opens. Main thread only.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<StatusMenu::State()> state;
        // Before the menu is built for an opening (the stale refresh).
        std::function<void()> opening;
        // The icon was clicked or its menu asked for.
        std::function<void()> activated;
        std::function<void(Command, const QString &departureID)> perform;
    };

    explicit TrayItem(Hooks hooks, QObject *parent = nullptr);
    ~TrayItem() override;

    // The project's arrow from the icon theme, as a symbolic icon the panel
    // may tint; the tram symbol when the theme has no arrow.
    static QIcon icon();
    // The tram symbol, drawn.
    static QIcon tramSymbol();
    static inline const QString iconName = QStringLiteral("velbo-arrow-symbolic");

    void show();
    // Fills the menu from the present state, unless it is open.
    void rebuild();

    QMenu &menu() { return *m_menu; }
    QSystemTrayIcon &trayIcon() { return m_tray; }

    // "visible: … window: … screen: … occluded: …", the --status-item line.
    QString statusLine() const;

private:
    void opening();
    void fill();

    Hooks m_hooks;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon m_tray;
};
