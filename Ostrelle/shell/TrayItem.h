#pragma once

#include "StatusItemMenu.h"
#include "StatusMenu.h"

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QAction;

// The tray item with its departures menu. The menu is brought up to date on
// every opening and on every store change while it is closed: some tray hosts
// read the menu without announcing that it opens. Main thread only.
//
// A tray host that shows the menu over D-Bus (StatusNotifierItem with
// com.canonical.dbusmenu) names each item by an id that lives as long as the
// item's QAction, and clicks by that id. So each row keeps its QAction for the
// whole run: a row that changes is updated in place, a row that goes is
// hidden, and only a row never shown before adds one.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<StatusMenu::State()> state;
        // Before the menu is updated for an opening (the stale refresh).
        std::function<void()> opening;
        // The icon was clicked or its menu asked for.
        std::function<void()> activated;
        std::function<void(Command, const QString &departureID)> perform;
    };

    explicit TrayItem(Hooks hooks, QObject *parent = nullptr);
    ~TrayItem() override;

    // The project's arrow: pictures that read on light and dark panels as they
    // are, and, where the arrow is installed in the desktop's icon theme
    // folders, its symbolic name, which a panel may look up and paint in its
    // own text colour (GTK's take the mask installed beside the pictures). A
    // panel that cannot find a name it was given may show nothing at all,
    // while every panel shows the pictures. The tram symbol when this copy has
    // no arrow.
    static QIcon icon();
    // Whether the arrow is in the hicolor theme of the desktop's data folders
    // ($XDG_DATA_HOME, $XDG_DATA_DIRS), where panels look names up.
    static bool iconInstalled();
    // The tram symbol, drawn as the arrow's pictures are.
    static QIcon tramSymbol();
    static inline const QString iconName = QStringLiteral("velbo-arrow-symbolic");

    void show();
    // Brings the menu up to the present state, unless it is open: an open
    // menu stays as it opened and is brought up to date at its next opening
    // or the next change after it closed.
    void rebuild();
    // Between the menu's aboutToShow and aboutToHide, whether it shows as a
    // popup or in a host's own menu over D-Bus.
    bool isOpen() const { return m_open; }

    QMenu &menu() { return *m_menu; }
    QSystemTrayIcon &trayIcon() { return m_tray; }

    // "visible: … window: … screen: … occluded: …", the --status-item line.
    QString statusLine() const;

private:
    // Activated by a click: the hook, and the menu at `at`.
    void activate(QPoint at);
    void opening();
    void fill();
    QAction *addAction(const StatusMenu::Row &row, const QString &key, QAction *after);

    Hooks m_hooks;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon m_tray;
    // Where a panel draws the menu itself over D-Bus; goes before the icon.
    std::unique_ptr<StatusItemMenu> m_statusItemMenu;
    // Every row the menu has had, by its key (see TrayItem.cpp); owned by the menu.
    QHash<QString, QAction *> m_actions;
    bool m_open = false;
};
