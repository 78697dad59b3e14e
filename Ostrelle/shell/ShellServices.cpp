/*
 * Builds the touch bar model and the update wrapper at once, and the hot key and screen-reader
 * watch on first use. All are owned here and handed out by reference, so those references must not
 * outlive this object.
 */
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

ShellServices::ShellServices(Relauncher relauncher, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_touchBar(std::make_unique<VelboTouchBar>())
{
    // Nothing of the network unless the build names a feed.
    std::unique_ptr<UpdateFramework> updater;
    if (auto config = ReleaseUpdater::fromBuild(nullptr)) {
        // The updater keeps a plain pointer to this manager. m_network is declared before
        // m_updates, so it is destroyed after the updater that uses it.
        m_network = std::make_unique<QNetworkAccessManager>();
        config->network = m_network.get();
        config->relauncher = std::move(relauncher);
        config->clock = clock;
        updater = std::make_unique<ReleaseUpdater>(std::move(*config));
    }
    // The wrapper is made even with a null updater, so updates() has an object to return in a
    // build without a feed.
    m_updates = std::make_unique<Updates>(std::move(updater), QString::fromUtf8(AppInfo::shortVersion), clock);
}

ShellServices::~ShellServices() = default;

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
