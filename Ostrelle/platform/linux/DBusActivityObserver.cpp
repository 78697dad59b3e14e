/*
 * Turns D-Bus signals about the user's presence into the signals of ActivityObserver. The
 * constructor subscribes to the screen savers and to PrepareForSleep, then findSession() asks
 * logind for a session, and its answer leads to followSession(), which subscribes to that
 * session's property changes. Such a change arrives in sessionPropertiesChanged(), which hands a
 * value it carries straight to report() and has askProperty() fetch one that was only named. Both
 * buses may be absent; each then costs only the signals it carries.
 */
#include "DBusActivityObserver.h"

#include "PlatformLog.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString lockedHint = QStringLiteral("LockedHint");
const QString activeProperty = QStringLiteral("Active");

} // namespace

const QString DBusActivityObserver::logindService = QStringLiteral("org.freedesktop.login1");

std::unique_ptr<ActivityObserver> ActivityObserver::createNative()
{
    return std::make_unique<DBusActivityObserver>();
}

DBusActivityObserver::DBusActivityObserver(QObject *parent)
    : DBusActivityObserver(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), parent)
{
}

DBusActivityObserver::DBusActivityObserver(QDBusConnection systemBus, QDBusConnection sessionBus, QObject *parent)
    : ActivityObserver(parent)
    , m_system(std::move(systemBus))
    , m_session(std::move(sessionBus))
{
    if (m_session.isConnected()) {
        // Any object path: desktops serve the interface under /ScreenSaver or
        // /org/freedesktop/ScreenSaver. The service name restricts the sender.
        for (const QString &name :
             {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")})
            m_session.connect(name, QString(), name, QStringLiteral("ActiveChanged"), this,
                              SLOT(screenSaverActiveChanged(bool)));
    } else {
        qCDebug(lcActivity) << "no session bus: the screen saver is not followed";
    }
    if (m_system.isConnected()) {
        // Subscribed before the session is looked for, and independently of it: a wake is reported
        // even where findSession() ends without a session.
        m_system.connect(logindService, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(prepareForSleep(bool)));
        findSession();
    } else {
        qCDebug(lcActivity) << "no system bus: lock, session and sleep are not followed";
    }
}

void DBusActivityObserver::findSession()
{
    // The session this process belongs to: named by the login, else found by
    // the process (a program started outside the login's session has none).
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call = id.isEmpty()
        ? QDBusMessage::createMethodCall(logindService, managerPath, managerInterface,
                                         QStringLiteral("GetSessionByPID"))
        : QDBusMessage::createMethodCall(logindService, managerPath, managerInterface, QStringLiteral("GetSession"));
    // The argument's type is part of the D-Bus call: GetSessionByPID takes an unsigned 32-bit
    // number, so the signed pid_t is converted, while GetSession takes the id as a string.
    if (id.isEmpty())
        call << quint32(::getpid());
    else
        call << id;
    // The watcher is a child of this observer, so an answer that comes after the observer's end
    // reaches nobody.
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // Deleted later, not here, because the watcher is still emitting the signal that runs this
        // lambda.
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // An answer whose type is not an object path counts as an error too, so value() below is
        // read only from a matching reply.
        if (reply.isError()) {
            qCInfo(lcActivity) << "no login session to follow:" << reply.error().message();
            return;
        }
        followSession(reply.value().path());
    });
}

void DBusActivityObserver::followSession(const QString &path)
{
    // Stored before the subscription and the signal: askProperty() addresses its calls to this
    // path, and a receiver of sessionFound() may read it.
    m_sessionPath = path;
    m_system.connect(logindService, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    Q_EMIT sessionFound();
}

void DBusActivityObserver::screenSaverActiveChanged(bool active)
{
    Q_EMIT displaysAsleepChanged(active);
}

void DBusActivityObserver::prepareForSleep(bool starting)
{
    // logind sends true before the sleep and false after it; only the second is a wake.
    if (!starting)
        Q_EMIT woke();
}

void DBusActivityObserver::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                    const QStringList &invalidated)
{
    if (interface != sessionInterface)
        return;
    // A property may come with its new value or merely be named as invalidated. With changed
    // {LockedHint: true} and invalidated [Active], the lock is reported at once and Active is
    // asked for.
    for (const QString &name : {lockedHint, activeProperty}) {
        if (const auto it = changed.constFind(name); it != changed.constEnd())
            report(name, *it);
        else if (invalidated.contains(name))
            askProperty(name);
    }
}

void DBusActivityObserver::askProperty(const QString &name)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(logindService, m_sessionPath, propertiesInterface, QStringLiteral("Get"));
    get << sessionInterface << name;
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // After a failed call nothing is emitted, so listeners keep the last state they were told.
        if (!reply.isError())
            report(name, reply.value().variant());
    });
}

void DBusActivityObserver::report(const QString &name, const QVariant &value)
{
    // Only a boolean counts; anything else leaves the state as it was.
    if (value.metaType() != QMetaType::fromType<bool>())
        return;
    // Every name but LockedHint is taken for Active, so a further property in the loop of
    // sessionPropertiesChanged() needs its own branch here.
    if (name == lockedHint)
        Q_EMIT screenLockedChanged(value.toBool());
    else
        Q_EMIT sessionActiveChanged(value.toBool());
}
