#pragma once

#include "ActivityObserver.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The user's presence from the desktop's services on D-Bus: the screen
// saver's ActiveChanged (org.freedesktop.ScreenSaver, and org.gnome.ScreenSaver
// where that one is served) for blanked displays; logind's session properties
// LockedHint and Active for the lock and a switched-away session; logind's
// PrepareForSleep(false) for a wake. Signals count only from the owners of
// those well-known names. Every call is asynchronous. Main thread only.
class DBusActivityObserver final : public ActivityObserver
{
    Q_OBJECT

public:
    static const QString logindService; // "org.freedesktop.login1"

    // `systemBus` carries logind, `sessionBus` the screen savers.
    DBusActivityObserver(QDBusConnection systemBus, QDBusConnection sessionBus, QObject *parent = nullptr);
    explicit DBusActivityObserver(QObject *parent = nullptr);

    // The logind session followed, once it is known; empty before.
    const QString &sessionPath() const { return m_sessionPath; }

Q_SIGNALS:
    // The session's object path has been found and its signals are followed.
    void sessionFound();

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void prepareForSleep(bool starting);
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void findSession();
    void followSession(const QString &path);
    void askProperty(const QString &name);
    void report(const QString &name, const QVariant &value);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
};
