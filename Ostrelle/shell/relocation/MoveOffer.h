#pragma once

#include "AppIdentity.h"
#include "AppLocation.h"
#include "Clock.h"
#include "LauncherEntry.h"
#include "Relauncher.h"
#include "ReleaseMove.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// The offer to move a misplaced release folder into the install folder, and
// the move itself: the copy swapped in (ReleaseMove), "current" pointed at
// it and the desktop menu's entry made for it, a copy from the download
// folder sent to the Trash, the new copy started and this one ended.
// Non-modal: the application keeps running while the offer shows.
class MoveOffer : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        AppLocation::Where where = AppLocation::current();
        ReleaseMove files = ReleaseMove::system();
        Relauncher relauncher = Relauncher::system();
        // The running executable; the new copy's is at the same place below
        // its release folder.
        QString executable = Relauncher::program();
        // Asks an instance of this user that runs from exactly `releaseFolder`
        // to quit, and waits for it to go; unset: none is asked.
        std::function<void(const QString &releaseFolder)> quitInstanceAt;
        // The launcher entry of the moved copy: its id (none in a bare
        // build: no entry) and the data folder it goes to.
        QString desktopEntryId = AppIdentity::desktopEntryId();
        QString dataHome = LauncherEntry::dataHome();
        // Times --accept-move; the system clock when absent. Not owned.
        Clock *clock = nullptr;
    };

    // What the launch asked of the move (--accept-move, --applications-folder).
    struct Asked
    {
        // Move as if the button were pressed, 2 s after the offer shows.
        bool acceptMove = false;
        // Where the move goes; the per-user install folder when absent.
        std::optional<QString> applicationsFolder;
    };

    MoveOffer(Asked asked, Services services, QObject *parent = nullptr);
    ~MoveOffer() override;

    // Shows the offer; `declined` runs once when it is declined or the move fails.
    void offerMove(AppLocation::Misplaced reason, std::function<void()> declined);
    // Moves now (the offer's move button, and --accept-move after 2 s).
    void moveNow();
    // The offer's "Not now".
    void decline();

    QMessageBox *offer() const { return m_offer; }
    QMessageBox *failure() const { return m_failure; }

private:
    void closeOffer();
    void failed(const QString &why);
    void takeDeclined();

    Asked m_asked;
    Services m_services;
    QPointer<QMessageBox> m_offer;
    QPointer<QMessageBox> m_failure;
    std::function<void()> m_onDecline;
    std::unique_ptr<Clock::Timer> m_acceptLater;
};
