#include "MoveOffer.h"

#include "LauncherEntry.h"
#include "ReleaseFolder.h"
#include "SafeFile.h"
#include "ShellLog.h"

#include "WindowMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

MoveOffer::MoveOffer(Asked asked, Services services, QObject *parent)
    : QObject(parent)
    , m_asked(std::move(asked))
    , m_services(std::move(services))
{
}

MoveOffer::~MoveOffer()
{
    delete m_offer.data();
    delete m_failure.data();
}

void MoveOffer::offerMove(AppLocation::Misplaced reason, std::function<void()> declined)
{
    delete m_offer.data();
    QMessageBox *box = WindowMessageBox::create(AppLocation::offerTitle(), AppLocation::offerText(reason));
    QAbstractButton *move = WindowMessageBox::addButton(*box, AppLocation::moveButton(), QMessageBox::AcceptRole, true);
    QAbstractButton *notNow =
        WindowMessageBox::addButton(*box, AppLocation::declineButton(), QMessageBox::RejectRole, false);
    box->setEscapeButton(notNow);
    // Every way the box closes ends here, a button or the window manager's
    // close: only the move button moves, anything else is "Not now".
    connect(box, &QDialog::finished, this, [this, box, move] {
        if (m_offer != box)
            return; // closed by moveNow() or decline() themselves
        if (box->clickedButton() == move)
            moveNow();
        else
            decline();
    });
    m_offer = box;
    m_onDecline = std::move(declined);
    box->show();
    box->raise();
    box->activateWindow();
    // As if the move button were pressed: only while the offer still shows.
    if (m_asked.acceptMove) {
        Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
        m_acceptLater = clock.singleShot(std::chrono::seconds(2), [this] {
            if (m_offer)
                moveNow();
        });
    }
}

void MoveOffer::closeOffer()
{
    // Cleared first: the box's closing must not act again.
    if (QMessageBox *box = std::exchange(m_offer, nullptr))
        box->close();
}

void MoveOffer::decline()
{
    closeOffer();
    takeDeclined();
}

void MoveOffer::takeDeclined()
{
    if (auto declined = std::exchange(m_onDecline, nullptr))
        declined();
}

void MoveOffer::moveNow()
{
    closeOffer();
    const std::optional<QString> source = m_services.where.releaseFolder;
    if (!source) {
        failed(QStringLiteral("not running from a release folder"));
        return;
    }
    const QString installFolder = AppLocation::applicationsFolder(m_asked.applicationsFolder);
    // Named as an update names it; a release whose marker names no version
    // keeps its own name.
    const std::optional<QString> version = ReleaseFolder::markerVersion(*source);
    const QString name = version ? ReleaseFolder::nameFor(*version) : QFileInfo(*source).fileName();
    const QString destination = QDir(installFolder).filePath(name);

    // An instance running from exactly the destination is replaced: it goes
    // first. Others, anywhere else, are left alone.
    if (m_services.quitInstanceAt)
        m_services.quitInstanceAt(destination);

    const ReleaseMove::Result moved = m_services.files.install(*source, installFolder, name);
    if (!moved.ok) {
        failed(moved.error);
        return;
    }
    const QString relative = QDir(*source).relativeFilePath(m_services.executable);
    QString linkError;
    if (!ReleaseFolder::switchCurrent(installFolder, name, &linkError)) {
        qCWarning(lcRelocation) << "\"current\" not switched:" << linkError;
    } else if (!m_services.desktopEntryId.isEmpty()) {
        // The menu starts the install through "current", as the login item does.
        const QString stable =
            QDir(installFolder).filePath(QString::fromLatin1(ReleaseFolder::currentLink) + u'/' + relative);
        if (const auto failure = LauncherEntry::install(m_services.dataHome, m_services.desktopEntryId, destination,
                                                        SafeFile::encodeName(stable)))
            qCWarning(lcRelocation).noquote() << "no launcher entry:" << *failure;
    }
    if (AppLocation::misplaced(m_services.where) == AppLocation::Misplaced::downloads
        && !m_services.files.moveToTrash(*source))
        qCInfo(lcRelocation) << "the downloaded copy stays where it is";

    const QString program = QDir(destination).filePath(relative);
    if (!m_services.relauncher.launch(program, {}))
        qCWarning(lcRelocation) << "the moved copy did not start:" << program;
    // Ended either way, as once the new copy was asked to open.
    m_services.relauncher.quit();
}

void MoveOffer::failed(const QString &why)
{
    qCWarning(lcRelocation) << "move failed:" << why;
    delete m_failure.data();
    QMessageBox *box = WindowMessageBox::create(AppLocation::failureTitle(), AppLocation::failureText());
    WindowMessageBox::showWarningSign(*box);
    WindowMessageBox::addButton(*box, QStringLiteral("OK"), QMessageBox::AcceptRole, true);
    m_failure = box;
    connect(box, &QMessageBox::finished, this, &MoveOffer::takeDeclined);
    box->show();
}
