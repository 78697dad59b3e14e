#pragma once

#include <QPoint>

#include <functional>
#include <memory>

// Where a panel hosts the tray item over D-Bus (StatusNotifierItem) and draws
// its menu itself from the exported com.canonical.dbusmenu (waybar, KDE's and
// GNOME's AppIndicator hosts): the item says that it is its menu, so the
// panel opens that menu on a left click as on a right one, at the icon, and
// closes it as it closes its own. A panel that activates the item all the
// same passes where it was clicked, which Qt's tray icon drops.
class StatusItemMenu
{
public:
    virtual ~StatusItemMenu() = default;

    // Takes over the item of every tray icon of the application that is
    // shown and served over D-Bus; `activated` gets the panel's point of an
    // activation (its global coordinates). None where no tray icon is served
    // so: an XEmbed tray, no session bus.
    static std::unique_ptr<StatusItemMenu> takeOver(std::function<void(QPoint)> activated);
};
