#include "ShellServices.h"

#include "AppInfo.h"
#include "GlobalHotKey.h"
#include "MoveOffer.h"
#include "ReadHotKey.h"
#include "ReleaseUpdater.h"
#include "ScreenReaderStatus.h"
#include "Updates.h"
#include "VelboTouchBar.h"

#include <QNetworkAccessManager>

ShellServices::ShellServices(QObject *parent)
    : QObject(parent)
    , m_touchBar(std::make_unique<VelboTouchBar>())
{
    // Nothing of the network unless the build names a feed.
    std::unique_ptr<UpdateFramework> updater;
    if (auto config = ReleaseUpdater::fromBuild(nullptr)) {
        m_network = std::make_unique<QNetworkAccessManager>();
        config->network = m_network.get();
        updater = std::make_unique<ReleaseUpdater>(std::move(*config));
    }
    m_updates = std::make_unique<Updates>(std::move(updater), QString::fromUtf8(AppInfo::shortVersion));
}

ShellServices::~ShellServices() = default;

ShellServices &ShellServices::of(QObject &delegate)
{
    if (auto *services = delegate.findChild<ShellServices *>(QString(), Qt::FindDirectChildrenOnly))
        return *services;
    return *new ShellServices(&delegate);
}

ReadHotKey &ShellServices::hotKey()
{
    if (!m_hotKey)
        m_hotKey = std::make_unique<ReadHotKey>(GlobalHotKey::createNative());
    return *m_hotKey;
}

ScreenReaderStatus &ShellServices::screenReader()
{
    if (!m_screenReader)
        m_screenReader = ScreenReaderStatus::createNative();
    return *m_screenReader;
}

void ShellServices::setMoveOffer(std::unique_ptr<MoveOffer> offer)
{
    m_moveOffer = std::move(offer);
}
