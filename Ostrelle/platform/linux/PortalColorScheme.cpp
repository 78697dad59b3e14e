/*
 * Asks the desktop portal for the preferred color scheme and hands the result to a callback.
 * request() sends ReadOne through call() and, if that brings no value, Read; a value is then
 * judged by fromPortalValue(), and none at all means light. The context object bounds the work: it
 * owns the pending calls, and once it is gone the callback is not run.
 */
#include "PortalColorScheme.h"

#include "PlatformLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>

namespace {

// ReadOne answers a variant; the older Read wraps it once more.
QVariant unwrap(QVariant value)
{
    // Takes off one wrapper per round: a value of 1 wrapped twice needs two rounds, a plain number
    // none. The limit keeps an oddly nested answer from being followed further.
    for (int depth = 0;
         depth < 3 && value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

const QString PortalColorScheme::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalColorScheme::path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalColorScheme::interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString PortalColorScheme::group = QStringLiteral("org.freedesktop.appearance");
const QString PortalColorScheme::key = QStringLiteral("color-scheme");

std::unique_ptr<ColorSchemeSource> ColorSchemeSource::createNative()
{
    return std::make_unique<PortalColorScheme>();
}

PortalColorScheme::PortalColorScheme(std::optional<QDBusConnection> bus)
    : m_bus(std::move(bus))
{
}

ColorSchemeSource::Scheme PortalColorScheme::fromPortalValue(const QVariant &value)
{
    const QVariant inner = unwrap(value);
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    // toUInt() would also convert the text "1", so strings are turned away by type.
    if (!ok || inner.typeId() == QMetaType::QString)
        return Scheme::light;
    return number == 1 ? Scheme::dark : Scheme::light;
}

void PortalColorScheme::call(const std::optional<QDBusConnection> &on, QObject *context, const QString &method,
                             std::function<void(std::optional<QVariant>)> done)
{
    QDBusConnection bus = on.value_or(QDBusConnection::sessionBus());
    if (!bus.isConnected()) {
        // Still later, as an answer would come.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message << group << key;
    // As a child of `context` the watcher goes with it, and `done` is then never called. The
    // timeout is 2000 ms per call, so a portal that answers neither method delays the result by
    // about four seconds.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 2000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher *w) {
                         w->deleteLater();
                         const QDBusMessage reply = w->reply();
                         // An error reply covers a timeout, an unknown method and a missing
                         // service alike. The check for arguments keeps constFirst() below off an
                         // empty list.
                         if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                             qCDebug(lcColorScheme) << "no portal answer:" << reply.errorMessage();
                             done(std::nullopt);
                             return;
                         }
                         done(reply.arguments().constFirst());
                     });
}

void PortalColorScheme::request(QObject *context, std::function<void(Scheme)> done)
{
    const QPointer<QObject> guard(context);
    auto finish = [guard, done](std::optional<QVariant> value) {
        if (guard)
            done(value ? fromPortalValue(*value) : Scheme::light);
    };
    // Older portals lack ReadOne; they still answer Read. The source may be
    // gone by then: the second call keeps the bus, not `this`.
    call(m_bus, context, QStringLiteral("ReadOne"),
         [context, guard, finish, bus = m_bus](std::optional<QVariant> value) {
             // `context` is a plain pointer and may be used for the second call only after the
             // guard has shown that it still exists. With a value, or without a context, the
             // request ends here.
             if (value || !guard) {
                 finish(value);
                 return;
             }
             call(bus, context, QStringLiteral("Read"), finish);
         });
}
