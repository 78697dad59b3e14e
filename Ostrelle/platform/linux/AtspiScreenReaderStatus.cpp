/*
 * Follows the accessibility bus launcher's ScreenReaderEnabled property over D-Bus without
 * blocking. The constructor subscribes to property changes and to the service's owner changes,
 * then sends a first query. Signals and query answers all end in setRunning(), which stores the
 * state and emits runningChanged. Signals also raise m_reports, by which query() notices that its
 * answer was overtaken.
 */
#include "AtspiScreenReaderStatus.h"

#include "PlatformLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <optional>

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Only a boolean counts; anything else leaves the status as it was.
std::optional<bool> enabledFrom(const QVariant &value)
{
    // The type is compared first because toBool() would also convert other types, such as the
    // number 1 to true.
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

} // namespace

const QString AtspiScreenReaderStatus::service = QStringLiteral("org.a11y.Bus");
const QString AtspiScreenReaderStatus::path = QStringLiteral("/org/a11y/bus");
const QString AtspiScreenReaderStatus::interface = QStringLiteral("org.a11y.Status");
const QString AtspiScreenReaderStatus::property = QStringLiteral("ScreenReaderEnabled");

std::unique_ptr<ScreenReaderStatus> ScreenReaderStatus::createNative()
{
    return std::make_unique<AtspiScreenReaderStatus>(QDBusConnection::sessionBus());
}

AtspiScreenReaderStatus::AtspiScreenReaderStatus(QDBusConnection bus, QObject *parent)
    : ScreenReaderStatus(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCDebug(lcScreenReader) << "no session bus: no screen reader is assumed";
        return;
    }
    // The service name makes the bus deliver the signal from the launcher
    // alone, so no other client can switch speech on.
    m_bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));

    auto *watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // Makes any query still under way outdated, since its answer may come from the
                // previous owner. An empty new owner means the service left the bus, so nothing
                // remains to report a reader.
                ++m_reports;
                if (newOwner.isEmpty())
                    setRunning(false);
                else
                    query();
            });
    query();
}

void AtspiScreenReaderStatus::query()
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get << interface << property;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    // If this is 3 and a signal raises m_reports to 4 before the answer arrives, the answer is
    // dropped, as it may be older than the signal's news.
    const quint64 asked = m_reports;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            // Most often no accessibility bus at all: no screen reader.
            qCDebug(lcScreenReader) << "status not available:" << reply.error().message();
            return;
        }
        if (asked != m_reports)
            return;
        if (const std::optional<bool> enabled = enabledFrom(reply.value().variant()))
            setRunning(*enabled);
    });
}

void AtspiScreenReaderStatus::propertiesChanged(const QString &changedInterface, const QVariantMap &changed,
                                                const QStringList &invalidated)
{
    // PropertiesChanged comes for any interface at this path, so others are filtered out here.
    if (changedInterface != interface)
        return;
    if (const auto it = changed.constFind(property); it != changed.constEnd()) {
        ++m_reports;
        if (const std::optional<bool> enabled = enabledFrom(*it))
            setRunning(*enabled);
    } else if (invalidated.contains(property)) {
        // An invalidated property arrives by name without its value, so it has to be fetched.
        // Counting comes before query(), which would otherwise remember the old number and discard
        // its own answer.
        ++m_reports;
        query();
    }
}

void AtspiScreenReaderStatus::setRunning(bool running)
{
    // Repeated reports of the same state end here, so runningChanged marks real changes only.
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}
