#include "AppDelegate.h"

#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "DesktopInfo.h"
#include "DockProbe.h"
#include "InstallID.h"
#include "OverlayController.h"
#include "VelboAPI.h"

#include <QPointer>

AppDelegate::AppDelegate(CommandLine commandLine, Options options, QObject *parent)
    : QObject(parent)
    , m_commandLine(std::move(commandLine))
    , m_options(options)
    , m_desktop(DesktopInfo::createNative())
    // The probe samples on its own thread, on a display connection of its own.
    , m_probe(std::make_unique<DockProbe>(DesktopInfo::createNative()))
    , m_store(std::make_unique<DepartureStore>())
{
}

AppDelegate::~AppDelegate()
{
    // The overlay reads the store and the probe: it goes first.
    m_overlay.reset();
}

OverlayController &AppDelegate::overlay()
{
    if (!m_overlay) {
        OverlayController::Services services;
        services.desktop = m_desktop.get();
        m_overlay = std::make_unique<OverlayController>(*m_store, *m_probe, std::move(services));
    }
    return *m_overlay;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The menu-bar item (the tray) comes first once it exists.

    // The install identifier, made and saved at the first launch; every
    // request carries it.
    VelboAPI::setInstallID([] { return UsageCount::installID(); });
    UsageCount::installID();

    // The main menu, the dock-icon policy and the windows asked for on the
    // command line follow here.

    const QPointer<AppDelegate> self(this);
    m_store->setOnChange([self] {
        if (self)
            self->overlay().storeChanged();
    });

    OverlayController &board = overlay();
    board.setOnSwitchPlatform([self] {
        if (self)
            self->switchPlatform();
    });
    board.setOnBoardVisibilityChange([self] {
        if (self)
            self->updateActivity();
    });
    // Choosing a stop and the settings open windows that join later.

    // Screen-reader users hear the board; the status arrives asynchronously,
    // so it is watched from the start.
    BoardSpeech::watchScreenReader();

    board.start();
    m_store->start();

    decideOnboarding();
}

void AppDelegate::switchPlatform()
{
    if (const auto next = m_store->nextSibling())
        m_store->select(*next, {});
}

void AppDelegate::updateActivity()
{
    // Polling only while the board shows.
    m_store->setActive(overlay().boardVisible());
}

void AppDelegate::decideOnboarding()
{
    // A query tool only reads: it must neither use up the first-run
    // onboarding nor switch on opening at login.
    if (!decidesOnboarding())
        return;
    // The onboarding and the login-item default are decided here once they exist.
}
