// The delegate's one way of performing a command, for every surface that
// asks: the tray menu, the keys, the board's buttons, the touch bar, the
// read-aloud key and other launches.
#include "AppDelegate.h"

#include "AppHider.h"
#include "BoardSpeech.h"
#include "OverlayController.h"
#include "StatusMenu.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

const QString AppDelegate::lubricator = QStringLiteral("tram_lubricating_5572");

std::function<void(Command)> AppDelegate::performer(Origin origin)
{
    return [self = QPointer<AppDelegate>(this), origin](Command command) {
        if (self)
            self->perform(command, origin);
    };
}

void AppDelegate::perform(Command command, Origin origin, const QString &departureID)
{
    if (origin == Origin::otherLaunch) {
        if (command == Command::quit) {
            // Queued: the copy that asked hears its answer before the run ends.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
        m_hider->unhide();
        // A launcher clicked again and again, or a flood of calls: settings
        // that show are only brought forward, so no call builds anything.
        if (command == Command::showSettings)
            return settingsForward();
        if (command == Command::chooseStop)
            return chooseStopForward();
        if (command == Command::showWelcome)
            return welcomeForward({});
        // The launcher's "Full Screen" and --full-screen enter it; asked
        // again, it stays. The menu's and the board's own item toggles.
        if (command == Command::fullScreen) {
            if (!overlay().isFullScreen())
                overlay().perform(command);
            return;
        }
    }
    // Read after the menu has closed, so a screen reader does not talk over it.
    const bool afterMenu = origin == Origin::trayMenu;
    switch (command) {
    case Command::fullScreen:
    case Command::toggleBoard:
    case Command::closeBoard:
    case Command::toggleDim:
        overlay().perform(command);
        return;
    case Command::chooseStop:
        return chooseStop();
    case Command::switchPlatform:
        if (const auto next = m_store->nextSibling())
            m_store->select(*next, {});
        return;
    case Command::sendVehicle:
        return overlay().sendEarlyVehicle();
    case Command::sendLubricator:
        return overlay().spawnTestTram(false, lubricator);
    case Command::demoTram:
    case Command::demoDelay:
    case Command::demoEarly:
    case Command::demoLubricator:
    case Command::demoChristmas:
        return runModes().startDemo(command);
    case Command::showSettings:
        return showSettings();
    case Command::checkForUpdates:
        return checkForUpdates();
    case Command::readBoard:
        m_speech->say(BoardSpeech::stopSentence(*m_store, clock()) + u' '
                          + BoardSpeech::departuresText(*m_store, clock()),
                      afterMenu);
        return;
    case Command::readDeparture:
        if (const auto sentence = StatusMenu::departureReading(*m_store, departureID, clock().now()))
            m_speech->say(*sentence, afterMenu);
        return;
    case Command::showWelcome:
        return showWelcome();
    case Command::closeWindow:
        if (QWidget *window = QApplication::activeWindow())
            window->close();
        return;
    case Command::hideApp:
        return m_hider->hide();
    case Command::quit:
        return QCoreApplication::quit();
    }
}
