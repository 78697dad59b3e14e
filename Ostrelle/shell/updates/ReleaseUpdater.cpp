#include "ReleaseUpdater.h"

#include "AppInfo.h"
#include "L.h"
#include "ReleaseArchive.h"
#include "ReleaseFolder.h"
#include "ReleaseSignature.h"
#include "ShellLog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>

namespace {

constexpr qint64 maxFeedBytes = 1 << 20;

// A request's deadline, owned by its reply.
class DeadlineWait : public QObject
{
public:
    using QObject::QObject;
    std::unique_ptr<Clock::Timer> timer;
};

// What a download holds in memory at a time on its way to the file.
constexpr qint64 readChunk = 256 << 10;

UpdateFramework::Error failure(const QString &message)
{
    return {UpdateFramework::errorDomain, 1, message};
}

} // namespace

std::optional<ReleaseUpdater::Config> ReleaseUpdater::fromBuild(QNetworkAccessManager *network)
{
    const QUrl feed(QString::fromUtf8(AppInfo::updateFeed), QUrl::StrictMode);
    if (QString::fromUtf8(AppInfo::updateFeed).isEmpty())
        return std::nullopt;
    const auto key = ReleaseSignature::publicKey(QString::fromUtf8(AppInfo::updatePublicKey));
    if (!UpdateFeed::isAllowed(feed) || !key) {
        qCWarning(lcUpdates) << "updates off: the build's feed must be https and its public key 32 bytes";
        return std::nullopt;
    }
    Config config;
    config.feed = feed;
    config.publicKey = *key;
    config.currentVersion = QString::fromUtf8(AppInfo::shortVersion);
    config.network = network;
    config.runningRelease = ReleaseFolder::running();
    if (config.runningRelease)
        config.programInRelease = QDir(*config.runningRelease).relativeFilePath(Relauncher::program());
    using namespace std::chrono_literals;
    config.firstCheck = 60s;
    config.interval = 24h;
    return config;
}

ReleaseUpdater::ReleaseUpdater(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    showDialog = [this](const Offer &offer) { defaultDialog(offer); };
    showFailure = [](const QString &why) {
        auto *box = new QMessageBox(QMessageBox::Warning, QString(),
                                    L::pick(QStringLiteral("Aktualizaci se nepodařilo nainstalovat"),
                                            QStringLiteral("The update couldn't be installed")),
                                    QMessageBox::Ok);
        // The reason goes in the body: a window manager may cut a long title.
        box->setInformativeText(why);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    };
    showProgress = [this](const Progress &progress) { defaultProgress(progress); };
    if (m_config.interval.count() > 0)
        armCheck(m_config.firstCheck);
}

void ReleaseUpdater::armCheck(std::chrono::milliseconds delay)
{
    m_nextCheck = clock().singleShot(delay, [this] {
        backgroundCheck();
        armCheck(m_config.interval);
    });
}

ReleaseUpdater::~ReleaseUpdater()
{
    if (m_reply)
        m_reply->abort();
    delete m_progressBox.data();
}

bool ReleaseUpdater::sessionInProgress() const
{
    return m_busy;
}

bool ReleaseUpdater::canCheckForUpdates() const
{
    return !m_busy && m_config.network;
}

std::optional<QString> ReleaseUpdater::perUserInstall(const QString &releaseFolder)
{
    const QFileInfo release(releaseFolder);
    const QString parent = release.absolutePath();
    const QFileInfo current(QDir(parent).filePath(QString::fromLatin1(ReleaseFolder::currentLink)));
    if (!current.isSymLink() || !QFileInfo(parent).isWritable())
        return std::nullopt;
    return parent;
}

std::optional<QString> ReleaseUpdater::installFolder() const
{
    return m_config.runningRelease ? perUserInstall(*m_config.runningRelease) : std::nullopt;
}

ReleaseUpdater::Offer ReleaseUpdater::offerFor(const std::optional<UpdateFeed::Release> &release,
                                               const std::optional<Error> &error) const
{
    Offer offer;
    offer.release = release;
    if (error && error->code != noUpdateFound)
        offer.error = error;
    offer.installable = installFolder().has_value();
    offer.downloaded = release && m_downloaded && *m_downloaded == *release && m_archive;
    return offer;
}

QNetworkReply *ReleaseUpdater::startRequest(const QUrl &url, std::chrono::milliseconds deadline)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that takes the connection and then says nothing ends here.
    request.setTransferTimeout(int(m_config.silence.count()));
    QNetworkReply *reply = m_config.network->get(request);
    m_reply = reply;
    // A server that trickles ends at the deadline. The wait is the reply's
    // child, so that it goes with the reply.
    auto *wait = new DeadlineWait(reply);
    wait->timer = clock().singleShot(deadline, [reply] {
        reply->setProperty("velbo.late", true);
        reply->abort();
    });
    return reply;
}

namespace {

QString requestError(const QNetworkReply &reply)
{
    if (reply.property("velbo.late").toBool())
        return QStringLiteral("no complete answer in time from %1").arg(reply.url().toDisplayString());
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("no answer from %1").arg(reply.url().toDisplayString());
    return reply.errorString();
}

} // namespace

void ReleaseUpdater::fetchFeed(FeedDone done)
{
    if (!m_config.network) {
        done(std::nullopt, failure(QStringLiteral("no network")));
        return;
    }
    QNetworkReply *reply = startRequest(m_config.feed, m_config.feedDeadline);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt, failure(requestError(*reply)));
            return;
        }
        const UpdateFeed::Parsed parsed = UpdateFeed::parse(reply->readAll());
        if (!parsed.error.isEmpty()) {
            done(std::nullopt, failure(parsed.error));
            return;
        }
        if (const auto newer = UpdateFeed::newest(parsed.releases, m_config.currentVersion))
            done(newer, std::nullopt);
        else
            done(std::nullopt, Error{errorDomain, noUpdateFound, QStringLiteral("no update")});
    });
}

void ReleaseUpdater::progress(Progress::Stage stage, qint64 received, qint64 total)
{
    m_progress = {stage, received, total};
    // A background session shows nothing until the user asks.
    if (m_background && !m_userWaiting && stage != Progress::Stage::none)
        return;
    if (showProgress)
        showProgress(m_progress);
}

void ReleaseUpdater::finishSession()
{
    m_busy = false;
    m_background = false;
    m_userWaiting = false;
    progress(Progress::Stage::none);
}

void ReleaseUpdater::checkForUpdateInformation()
{
    if (m_busy)
        return;
    m_busy = true;
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        // The wrapper shows the result of its own probe.
        self->finishSession();
        if (release && self->onValidUpdateFound)
            self->onValidUpdateFound();
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::probe, error);
    });
}

void ReleaseUpdater::checkForUpdates()
{
    if (m_busy) {
        // The running session ends in the dialog; meanwhile its progress shows.
        m_userWaiting = true;
        progress(m_progress.stage == Progress::Stage::none ? Progress::Stage::checking : m_progress.stage,
                 m_progress.received, m_progress.total);
        return;
    }
    m_busy = true;
    progress(Progress::Stage::checking);
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        self->finishSession();
        self->showDialog(self->offerFor(release, error));
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::userCheck, error);
    });
}

void ReleaseUpdater::backgroundCheck()
{
    if (m_busy)
        return;
    m_busy = true;
    m_background = true;
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::background, error);
        const bool userWaiting = self->m_userWaiting;
        if (!release) {
            if (error && error->code != noUpdateFound)
                qCInfo(lcUpdates) << "background check failed:" << error->message;
            self->finishSession();
            // Only a user who asked meanwhile hears of a check that found nothing.
            if (userWaiting)
                self->showDialog(self->offerFor(release, error));
            return;
        }
        const Offer offer = self->offerFor(release, std::nullopt);
        if (!offer.installable || offer.downloaded) {
            self->finishSession();
            self->showDialog(offer);
            return;
        }
        // Downloaded and verified before it is offered: "Install and Relaunch" then only installs.
        const UpdateFeed::Release found = *release;
        self->download(found, [self, found](const QString &why) {
            if (!self)
                return;
            const bool waiting = self->m_userWaiting;
            self->finishSession();
            if (!why.isEmpty()) {
                qCWarning(lcUpdates) << "background download failed:" << why;
                if (waiting)
                    self->showFailure(why);
            }
            self->showDialog(self->offerFor(found, std::nullopt));
        });
    });
}

void ReleaseUpdater::download(const UpdateFeed::Release &release, DownloadDone done)
{
    m_archive.reset();
    m_downloaded.reset();
    if (!m_config.network || !UpdateFeed::isAllowed(release.archive)) {
        done(QStringLiteral("the archive's address is not allowed"));
        return;
    }
    if (release.size <= 0 || release.size > m_config.maxArchiveBytes) {
        done(QStringLiteral("the archive would have %1 bytes, more than a release ever has").arg(release.size));
        return;
    }
    const std::optional<QString> folder = installFolder();
    if (!folder) {
        done(QStringLiteral("not a per-user install"));
        return;
    }
    // Beside the versions: the same file system, and gone with the install.
    auto file = std::make_unique<QTemporaryFile>(QDir(*folder).filePath(QStringLiteral(".download-XXXXXX")));
    if (!file->open()) {
        done(QStringLiteral("no room for the download in %1: %2").arg(*folder, file->errorString()));
        return;
    }
    m_archive = std::move(file);
    progress(Progress::Stage::downloading, 0, release.size);

    QNetworkReply *reply = startRequest(release.archive, m_config.archiveDeadline);
    reply->setReadBufferSize(readChunk);
    struct Transfer
    {
        qint64 written = 0;
        bool tooLong = false;
        bool writeFailed = false;
    };
    auto transfer = std::make_shared<Transfer>();
    const auto drain = [this, reply, transfer, expected = release.size] {
        while (reply->bytesAvailable() > 0 && !transfer->tooLong && !transfer->writeFailed) {
            m_peakHeld = std::max(m_peakHeld, reply->bytesAvailable());
            const QByteArray chunk = reply->read(readChunk);
            if (transfer->written + chunk.size() > expected) {
                // More than announced is no archive of ours: stop reading at once.
                transfer->tooLong = true;
                reply->abort();
                return;
            }
            if (!m_archive || m_archive->write(chunk) != chunk.size()) {
                transfer->writeFailed = true;
                reply->abort();
                return;
            }
            transfer->written += chunk.size();
        }
        progress(Progress::Stage::downloading, transfer->written, expected);
    };
    connect(reply, &QNetworkReply::readyRead, this, drain);
    const QByteArray key = m_config.publicKey;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, release, key, transfer, drain, done = std::move(done)] {
                reply->deleteLater();
                if (reply->error() == QNetworkReply::NoError)
                    drain();
                const auto fail = [this, &done](const QString &why) {
                    m_archive.reset();
                    done(why);
                };
                if (transfer->tooLong)
                    return fail(QStringLiteral("the archive is longer than the %1 bytes announced").arg(release.size));
                if (transfer->writeFailed)
                    return fail(QStringLiteral("the download could not be written: %1")
                                    .arg(m_archive ? m_archive->errorString() : QStringLiteral("gone")));
                if (reply->error() != QNetworkReply::NoError)
                    return fail(requestError(*reply));
                if (transfer->written != release.size)
                    return fail(
                        QStringLiteral("the archive has %1 bytes, not %2").arg(transfer->written).arg(release.size));
                if (!m_archive->flush())
                    return fail(QStringLiteral("the download could not be written: %1").arg(m_archive->errorString()));
                // Verified from the file, mapped rather than read: nothing of it is unpacked before.
                uchar *mapped = m_archive->map(0, release.size);
                const bool verified = mapped
                    && ReleaseSignature::verify(
                                          QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), release.size),
                                          release.signature, key);
                if (mapped)
                    m_archive->unmap(mapped);
                if (!verified)
                    return fail(QStringLiteral("the archive's signature does not match"));
                m_downloaded = release;
                done(QString());
            });
}

void ReleaseUpdater::install(const UpdateFeed::Release &release)
{
    if (m_busy)
        return;
    m_busy = true;
    if (m_downloaded && *m_downloaded == release && m_archive) {
        installVerified(release);
        return;
    }
    const QPointer<ReleaseUpdater> self(this);
    download(release, [self, release](const QString &why) {
        if (!self)
            return;
        if (!why.isEmpty())
            self->failInstall(why);
        else
            self->installVerified(release);
    });
}

void ReleaseUpdater::installVerified(const UpdateFeed::Release &release)
{
    progress(Progress::Stage::installing);
    const std::optional<QString> folder = installFolder();
    if (!folder || !m_archive) {
        failInstall(QStringLiteral("not a per-user install"));
        return;
    }
    const ReleaseArchive::Unpacked unpacked = ReleaseArchive::unpack(
        m_archive->fileName(), *folder, QStringLiteral("velbo-") + release.version, release.version);
    m_archive.reset();
    m_downloaded.reset();
    if (!unpacked.error.isEmpty()) {
        failInstall(unpacked.error);
        return;
    }
    const QString name = QFileInfo(unpacked.releaseFolder).fileName();
    QString linkError;
    if (!ReleaseFolder::switchCurrent(*folder, name, &linkError)) {
        failInstall(linkError);
        return;
    }
    finishSession();
    Q_EMIT installed(unpacked.releaseFolder);
    const QString program =
        QDir(*folder).filePath(QString::fromLatin1(ReleaseFolder::currentLink) + u'/' + m_config.programInRelease);
    if (!m_config.relauncher.launch(program, {}))
        qCWarning(lcUpdates) << "the new version did not start; it runs at the next start";
    else
        m_config.relauncher.quit();
}

void ReleaseUpdater::openPage(const UpdateFeed::Release &release)
{
    if (release.page.isValid())
        QDesktopServices::openUrl(release.page);
}

void ReleaseUpdater::failInstall(const QString &why)
{
    m_archive.reset();
    m_downloaded.reset();
    finishSession();
    qCWarning(lcUpdates) << "update not installed:" << why;
    Q_EMIT installFailed(why);
    showFailure(why);
}

void ReleaseUpdater::defaultDialog(const Offer &offer)
{
    auto *box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (offer.error) {
        box->setIcon(QMessageBox::Warning);
        box->setText(
            L::pick(QStringLiteral("Aktualizace se nepodařilo ověřit"), QStringLiteral("Couldn't check for updates")));
        box->addButton(QMessageBox::Ok);
    } else if (!offer.release) {
        box->setText(L::pick(QStringLiteral("Máte nejnovější verzi"), QStringLiteral("You're up to date")));
        box->addButton(QMessageBox::Ok);
    } else {
        const UpdateFeed::Release release = *offer.release;
        box->setText(L::pick(QStringLiteral("Je k dispozici Velbo %1").arg(release.version),
                             QStringLiteral("Velbo %1 is available").arg(release.version)));
        box->setInformativeText(L::pick(QStringLiteral("Máte verzi %1."), QStringLiteral("You have version %1."))
                                    .arg(m_config.currentVersion));
        if (offer.downloaded)
            box->setInformativeText(box->informativeText() + u' '
                                    + L::pick(QStringLiteral("Nová verze je stažená a ověřená."),
                                              QStringLiteral("The new version is downloaded and verified.")));
        QPushButton *go = offer.installable ? box->addButton(L::pick(QStringLiteral("Nainstalovat a spustit znovu"),
                                                                     QStringLiteral("Install and Relaunch")),
                                                             QMessageBox::AcceptRole)
                                            : box->addButton(L::pick(QStringLiteral("Otevřít stránku ke stažení"),
                                                                     QStringLiteral("Open Download Page")),
                                                             QMessageBox::AcceptRole);
        box->addButton(L::pick(QStringLiteral("Později"), QStringLiteral("Later")), QMessageBox::RejectRole);
        const bool installable = offer.installable;
        const QPointer<ReleaseUpdater> self(this);
        connect(go, &QPushButton::clicked, this, [self, release, installable] {
            if (!self)
                return;
            if (installable)
                self->install(release);
            else
                self->openPage(release);
        });
    }
    box->show();
    box->raise();
    box->activateWindow();
}

void ReleaseUpdater::defaultProgress(const Progress &progress)
{
    using Stage = Progress::Stage;
    if (progress.stage == Stage::none) {
        delete m_progressBox.data();
        return;
    }
    if (!m_progressBox) {
        m_progressBox = new QProgressDialog();
        m_progressBox->setWindowModality(Qt::NonModal);
        m_progressBox->setCancelButton(nullptr);
        m_progressBox->setAutoClose(false);
        m_progressBox->setAutoReset(false);
        m_progressBox->setMinimumDuration(0);
    }
    QString label;
    switch (progress.stage) {
    case Stage::checking:
        label = L::pick(QStringLiteral("Hledání aktualizací…"), QStringLiteral("Checking for updates…"));
        break;
    case Stage::downloading:
        label = L::pick(QStringLiteral("Stahování aktualizace…"), QStringLiteral("Downloading the update…"));
        break;
    case Stage::installing:
        label = L::pick(QStringLiteral("Instalace aktualizace…"), QStringLiteral("Installing the update…"));
        break;
    case Stage::none:
        break;
    }
    m_progressBox->setLabelText(label);
    // Unknown amounts show as a busy bar.
    const int scale = progress.total > 0 ? 1000 : 0;
    m_progressBox->setRange(0, scale);
    m_progressBox->setValue(scale ? int(progress.received * scale / progress.total) : 0);
    if (!m_progressBox->isVisible()) {
        m_progressBox->show();
        m_progressBox->raise();
        m_progressBox->activateWindow();
    }
}
