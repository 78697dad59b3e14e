#include "NetworkMonitor.h"

#include "DataLog.h"

#include <QNetworkInformation>
#include <QObject>
#include <QTimer>

namespace {

// Local and site reachability still carry requests to a service on the path
// (and to the stand-in on the loopback); only a lost link is unusable.
bool isSatisfied(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Local:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return false;
}

QNetworkInformation *loadedInformation()
{
    // One backend per process, shared by every monitor.
    if (QNetworkInformation *information = QNetworkInformation::instance())
        return information;
    if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::loadBackendByName(u"glib"))
        return QNetworkInformation::instance();
    qCInfo(lcNetwork) << "no network information backend; available:" << QNetworkInformation::availableBackends();
    return nullptr;
}

class SystemNetworkMonitor final : public NetworkMonitor
{
public:
    void start(std::function<void(bool satisfied)> changed) override
    {
        m_changed = std::move(changed);
        if (m_started)
            return;
        m_started = true;
        QNetworkInformation *information = loadedInformation();
        if (!information)
            return;
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, &m_context,
                         [this](QNetworkInformation::Reachability reachability) { report(reachability); });
        QTimer::singleShot(0, &m_context, [this, information] { report(information->reachability()); });
    }

private:
    void report(QNetworkInformation::Reachability reachability)
    {
        if (m_changed)
            m_changed(isSatisfied(reachability));
    }

    QObject m_context; // ends the connections with the monitor
    std::function<void(bool)> m_changed;
    bool m_started = false;
};

} // namespace

std::unique_ptr<NetworkMonitor> NetworkMonitor::system()
{
    return std::make_unique<SystemNetworkMonitor>();
}
