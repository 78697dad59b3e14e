#pragma once

#include "ColorSchemeSource.h"

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <optional>

// The desktop portal's appearance setting ("org.freedesktop.appearance"
// "color-scheme"), read through its Settings interface: ReadOne, and Read for
// older portals that lack it. Every call is asynchronous, with a timeout, so
// a portal that is slow to start cannot stall a window. Main thread only.
class PortalColorScheme final : public ColorSchemeSource
{
public:
    static const QString service;   // "org.freedesktop.portal.Desktop"
    static const QString path;      // "/org/freedesktop/portal/desktop"
    static const QString interface; // "org.freedesktop.portal.Settings"
    static const QString group;     // "org.freedesktop.appearance"
    static const QString key;       // "color-scheme"

    // Without a bus, the session bus as it is at each request: the
    // process-wide source must not hold a connection past the bus's end.
    explicit PortalColorScheme(std::optional<QDBusConnection> bus = std::nullopt);

    void request(QObject *context, std::function<void(Scheme)> done) override;

    // The portal's value: 1 prefers dark; 0 (no preference), 2 (prefers
    // light), anything unreadable and no value at all give light.
    static Scheme fromPortalValue(const QVariant &value);

private:
    static void call(const std::optional<QDBusConnection> &bus, QObject *context, const QString &method,
                     std::function<void(std::optional<QVariant>)> done);

    std::optional<QDBusConnection> m_bus;
};
