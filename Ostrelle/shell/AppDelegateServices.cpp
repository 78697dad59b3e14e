// Hooks of the shell's services built beside the delegate: the touch bar
// model, the read-aloud hot key, updates and the relocation offer.
#include "AppDelegate.h"

#include "AppIdentity.h"
#include "AppLocation.h"
#include "InstanceQuitter.h"
#include "L.h"
#include "MoveOffer.h"
#include "OverlayController.h"
#include "ReadHotKey.h"
#include "ScreenReaderStatus.h"
#include "ShellServices.h"
#include "Updates.h"
#include "VelboTouchBar.h"

#include <QCoreApplication>
#include <QPointer>

// The relauncher and the clock are read from m_options once, at the first call; later calls return
// the same object.
ShellServices &AppDelegate::services()
{
    if (!m_services)
        m_services = std::make_unique<ShellServices>(m_options.relauncher, m_options.clock);
    return *m_services;
}

void AppDelegate::setUpTouchBar()
{
    VelboTouchBar &bar = services().touchBar();
    const QPointer<AppDelegate> self(this);
    bar.state = [self] {
        VelboTouchBar::State state;
        if (!self)
            return state;
        const DepartureStore &store = *self->m_store;
        state.stopName = store.stopName();
        // One additional platform under another name is enough to replace the stop's name with the
        // general title: for stop A, extras A and A keep A, while extras A and B give
        // "Departures".
        for (const StopSearchResult &platform : store.additional()) {
            if (platform.displayName != store.stopName())
                state.stopName = L::pick(QStringLiteral("Odjezdy"), QStringLiteral("Departures"));
        }
        state.badge = store.boardBadge();
        state.hasNextPlatform = store.nextSibling().has_value();
        OverlayController &board = self->overlay();
        state.isDimmed = board.isDimmed();
        state.isFullScreen = board.isFullScreen();
        state.showsVehicles = board.showsVehicles();
        return state;
    };
    bar.perform = performer();
    // Dimming and full screen are read from the overlay, so the store's changed signal does not
    // cover them and the bar needs this second trigger.
    overlay().setOnModeChange([self] {
        if (self)
            self->refreshTouchBar();
    });
    connect(m_store.get(), &DepartureStore::changed, &bar, &VelboTouchBar::refresh);
    bar.refresh();

    if (const std::optional<QString> &path = m_launch.touchbarSnapshot) {
        m_delayed.push_back(clock().singleShot(std::chrono::seconds(3), [self, file = *path] {
            if (self)
                self->services().touchBar().snapshot(file);
            // Outside the check above, so the run ends with status 0 whether or not a picture was
            // asked for.
            QCoreApplication::exit(0);
        }));
    }
}

void AppDelegate::refreshTouchBar()
{
    services().touchBar().refresh();
}

void AppDelegate::armReadAloudHotKey()
{
    ReadHotKey &hotKey = services().hotKey();
    hotKey.handler = [perform = performer()] { perform(Command::readBoard); };
    ScreenReaderStatus &reader = services().screenReader();
    // The signal connected below reports changes only, so a screen reader that is already running
    // has to be taken into account here.
    hotKey.setEnabled(reader.isRunning());
    connect(&reader, &ScreenReaderStatus::runningChanged, &hotKey, &ReadHotKey::setEnabled);
}

void AppDelegate::offerRelocation(std::function<void()> then)
{
    const std::optional<AppLocation::Misplaced> reason = AppLocation::misplaced(AppLocation::current());
    if (!reason) {
        then();
        return;
    }
    MoveOffer::Services offerServices;
    offerServices.relauncher = m_options.relauncher;
    offerServices.quitInstanceAt = [](const QString &destination) {
        InstanceQuitter::quitAt(QDBusConnection::sessionBus(), AppIdentity::busName(), destination);
    };
    offerServices.clock = m_options.clock;
    auto offer = std::make_unique<MoveOffer>(MoveOffer::Asked{m_launch.acceptMove, m_launch.applicationsFolder},
                                             std::move(offerServices));
    // The offer has to be used before its ownership passes to the services, since the move below
    // leaves the local pointer null.
    offer->offerMove(*reason, std::move(then));
    services().setMoveOffer(std::move(offer));
}

// Looks at m_services directly instead of calling services(), so asking builds nothing and the
// answer is false until another hook has made the services.
bool AppDelegate::hasUpdater() const
{
    // Made with the delegate's first service hook; the tray asks only later.
    return m_services && m_services->updates().hasController();
}

void AppDelegate::checkForUpdates()
{
    services().updates().check();
}
