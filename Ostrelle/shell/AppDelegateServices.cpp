// Hooks of the shell's services built beside the delegate: the touch bar
// model, the read-aloud hot key, updates and the relocation offer.
#include "AppDelegate.h"

#include "AppIdentity.h"
#include "AppLocation.h"
#include "InstanceQuitter.h"
#include "AtspiScreenReaderStatus.h"
#include "L.h"
#include "MoveOffer.h"
#include "OverlayController.h"
#include "ReadHotKey.h"
#include "ShellServices.h"
#include "Updates.h"
#include "VelboTouchBar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

void AppDelegate::setUpTouchBar()
{
    VelboTouchBar &bar = ShellServices::of(*this).touchBar();
    const QPointer<AppDelegate> self(this);
    bar.state = [self] {
        VelboTouchBar::State state;
        if (!self)
            return state;
        const DepartureStore &store = *self->m_store;
        state.stopName = store.stopName();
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
    const auto on = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    bar.onFullScreen = on(&AppDelegate::fullScreen);
    bar.onChooseStop = on(&AppDelegate::chooseStop);
    bar.onSwitchPlatform = on(&AppDelegate::switchPlatform);
    bar.onDim = on(&AppDelegate::toggleDim);
    bar.onSettings = on(&AppDelegate::showSettings);
    bar.onLubricator = on(&AppDelegate::sendLubricator);
    overlay().setOnModeChange(on(&AppDelegate::refreshTouchBar));
    bar.refresh();

    if (const auto path = m_commandLine.pathAfter(QStringLiteral("--touchbar-snapshot"))) {
        QTimer::singleShot(std::chrono::seconds(3), QCoreApplication::instance(), [self, file = *path] {
            if (self)
                ShellServices::of(*self).touchBar().snapshot(file);
            QCoreApplication::exit(0);
        });
    }
}

void AppDelegate::refreshTouchBar()
{
    ShellServices::of(*this).touchBar().refresh();
}

void AppDelegate::armReadAloudHotKey()
{
    ShellServices &services = ShellServices::of(*this);
    ReadHotKey &hotKey = services.hotKey();
    const QPointer<AppDelegate> self(this);
    hotKey.handler = [self] {
        if (self)
            self->readBoard(false);
    };
    AtspiScreenReaderStatus &reader = services.screenReader();
    hotKey.setEnabled(reader.isRunning());
    connect(&reader, &AtspiScreenReaderStatus::runningChanged, &hotKey, &ReadHotKey::setEnabled);
}

void AppDelegate::offerRelocation(std::function<void()> then)
{
    const std::optional<AppLocation::Misplaced> reason = AppLocation::misplaced(AppLocation::current());
    if (!reason) {
        then();
        return;
    }
    MoveOffer::Services services;
    services.quitInstanceAt = [](const QString &destination) {
        InstanceQuitter::quitAt(QDBusConnection::sessionBus(), AppIdentity::busName(), destination);
    };
    auto offer = std::make_unique<MoveOffer>(m_commandLine, std::move(services));
    offer->offerMove(*reason, std::move(then));
    ShellServices::of(*this).setMoveOffer(std::move(offer));
}

bool AppDelegate::hasUpdater() const
{
    // Made with the delegate's first service hook; the tray asks only later.
    auto *services = findChild<ShellServices *>(QString(), Qt::FindDirectChildrenOnly);
    return services && services->updates().hasController();
}

void AppDelegate::checkForUpdates()
{
    ShellServices::of(*this).updates().check();
}
