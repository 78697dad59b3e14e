/*
 * Fetches a release feed over the network, picks a release newer than the running version, and can
 * download, verify, unpack and start it. A check comes from the timer, the user or a silent probe,
 * and all three go through fetchFeed; the first two may end in showDialog, whose button leads to
 * install or to the release's web page. Install runs download, then installVerified, which
 * switches the current link before it launches the new program. One m_busy flag marks the feed
 * request or the archive download as running, and callbacks hold a QPointer because replies and
 * clicks arrive later.
 */
#include "ReleaseUpdater.h"

#include "AppInfo.h"
#include "L.h"
#include "ReleaseArchive.h"
#include "ReleaseFolder.h"
#include "ReleaseSignature.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "velbo.shell.updates")

constexpr qint64 maxFeedBytes = 1 << 20;

UpdateFramework::Error failure(const QString &message)
{
    return {UpdateFramework::errorDomain, 1, message};
}

} // namespace

// Without a feed address, updates are off silently; a feed that is not allowed or a key that does
// not parse also turns them off, but with a warning. When no running release folder is found the
// config is still returned: checks work, but their offers are not installable.
std::optional<ReleaseUpdater::Config> ReleaseUpdater::fromBuild(QNetworkAccessManager *network)
{
    const QUrl feed(QString::fromUtf8(AppInfo::updateFeed), QUrl::StrictMode);
    if (QString::fromUtf8(AppInfo::updateFeed).isEmpty())
        return std::nullopt;
    const auto key = ReleaseSignature::publicKey(QString::fromUtf8(AppInfo::updatePublicKey));
    if (!UpdateFeed::isAllowed(feed) || !key) {
        qCWarning(lcUpdater) << "updates off: the build's feed must be https and its public key 32 bytes";
        return std::nullopt;
    }
    Config config;
    config.feed = feed;
    config.publicKey = *key;
    config.currentVersion = QString::fromUtf8(AppInfo::shortVersion);
    config.network = network;
    config.runningRelease = ReleaseFolder::running();
    // Kept relative so that the same program can be found inside another release:
    // /apps/velbo-1/bin/velbo in release /apps/velbo-1 gives bin/velbo, which installVerified
    // later appends to the current link.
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
    showFailure = [](const QString &) {
        auto *box = new QMessageBox(QMessageBox::Warning,
                                    L::pick(QStringLiteral("Aktualizaci se nepodařilo nainstalovat"),
                                            QStringLiteral("The update couldn't be installed")),
                                    {}, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    };
    // An interval of zero or less means no timer, so checks happen only on request. The timer is
    // single-shot and rearmed by hand because the first wait differs from the later ones: with
    // fromBuild's values, 60 seconds and then 24 hours after each firing, even when that check was
    // skipped as busy.
    if (m_config.interval.count() > 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] {
            backgroundCheck();
            m_timer->start(m_config.interval);
        });
        m_timer->start(m_config.firstCheck);
    }
}

ReleaseUpdater::~ReleaseUpdater()
{
    if (m_reply)
        m_reply->abort();
}

bool ReleaseUpdater::sessionInProgress() const
{
    return m_busy;
}

bool ReleaseUpdater::canCheckForUpdates() const
{
    return !m_busy && m_config.network;
}

// Returns the folder that holds the releases, or nothing when this install can't be updated in
// place. That folder must be writable and contain the current link as a real symbolic link, since
// an update adds a folder there and repoints the link.
std::optional<QString> ReleaseUpdater::perUserInstall(const QString &releaseFolder)
{
    const QFileInfo release(releaseFolder);
    const QString parent = release.absolutePath();
    const QFileInfo current(QDir(parent).filePath(QString::fromLatin1(ReleaseFolder::currentLink)));
    if (!current.isSymLink() || !QFileInfo(parent).isWritable())
        return std::nullopt;
    return parent;
}

// Hands done exactly one of a release or an error. Without a network it calls done before
// returning; otherwise done runs later, from the reply's finished signal.
void ReleaseUpdater::fetchFeed(std::function<void(std::optional<UpdateFeed::Release>, std::optional<Error>)> done)
{
    if (!m_config.network) {
        done(std::nullopt, failure(QStringLiteral("no network")));
        return;
    }
    m_busy = true;
    QNetworkRequest request(m_config.feed);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_config.network->get(request);
    m_reply = reply;
    // The limit is 1 << 20, or 1,048,576 bytes. Aborting makes the reply finish with an error, so
    // an oversized feed takes the ordinary failure path below and is not parsed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        // Cleared before done runs, so a callback already sees the updater as free for its next
        // step.
        m_busy = false;
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt, failure(reply->errorString()));
            return;
        }
        const UpdateFeed::Parsed parsed = UpdateFeed::parse(reply->readAll());
        if (!parsed.error.isEmpty()) {
            done(std::nullopt, failure(parsed.error));
            return;
        }
        // Finding nothing newer is reported as an error too, under its own code noUpdateFound, so
        // callers can tell it from a real failure.
        if (const auto newer = UpdateFeed::newest(parsed.releases, m_config.currentVersion))
            done(newer, std::nullopt);
        else
            done(std::nullopt, Error{errorDomain, noUpdateFound, QStringLiteral("no update")});
    });
}

// Shows no dialog: the result goes only to the callbacks, with onValidUpdateFound before
// onCycleFinished.
void ReleaseUpdater::checkForUpdateInformation()
{
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        if (release && self->onValidUpdateFound)
            self->onValidUpdateFound();
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::probe, error);
    });
}

void ReleaseUpdater::checkForUpdates()
{
    if (m_busy)
        return; // the running session shows its own result
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        Offer offer;
        offer.release = release;
        // Only real failures enter the offer. With noUpdateFound both its release and error stay
        // empty, which the dialog shows as being up to date, while onCycleFinished below still
        // receives the code.
        if (error && error->code != noUpdateFound)
            offer.error = error;
        offer.installable = self->m_config.runningRelease && perUserInstall(*self->m_config.runningRelease);
        self->showDialog(offer);
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::userCheck, error);
    });
}

// Unlike the user's check, this one stays quiet on failure or when nothing is new; only
// onCycleFinished hears of it. A dialog appears just for a found release.
void ReleaseUpdater::backgroundCheck()
{
    if (m_busy)
        return;
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::background, error);
        if (!release)
            return;
        Offer offer;
        offer.release = release;
        offer.installable = self->m_config.runningRelease && perUserInstall(*self->m_config.runningRelease);
        self->showDialog(offer);
    });
}

// Passes the archive to done only after the transfer, the exact size and the signature have all
// checked out, in that order; otherwise done gets no data and a reason. The whole archive is held
// in memory.
void ReleaseUpdater::download(const UpdateFeed::Release &release,
                              std::function<void(std::optional<QByteArray>, QString)> done)
{
    if (!m_config.network || !UpdateFeed::isAllowed(release.archive)) {
        done(std::nullopt, QStringLiteral("the archive's address is not allowed"));
        return;
    }
    m_busy = true;
    QNetworkRequest request(release.archive);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_config.network->get(request);
    m_reply = reply;
    const qint64 expected = release.size;
    // More than announced is no archive of ours: stop reading at once.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, expected](qint64 received, qint64) {
        if (received > expected)
            reply->abort();
    });
    const QByteArray key = m_config.publicKey;
    connect(reply, &QNetworkReply::finished, this, [this, reply, release, key, done = std::move(done)] {
        reply->deleteLater();
        m_busy = false;
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt, reply->errorString());
            return;
        }
        const QByteArray data = reply->readAll();
        // The progress limit catches only excess, so a short archive is caught here: with an
        // announced size of 1000, byte 1001 aborts the transfer, while 999 bytes that arrive
        // without a network error fail this comparison.
        if (data.size() != release.size) {
            done(std::nullopt, QStringLiteral("the archive has %1 bytes, not %2").arg(data.size()).arg(release.size));
            return;
        }
        // The signature covers the compressed bytes as received, so it is checked before anything
        // is unpacked or written to disk.
        if (!ReleaseSignature::verify(data, release.signature, key)) {
            done(std::nullopt, QStringLiteral("the archive's signature does not match"));
            return;
        }
        done(data, {});
    });
}

void ReleaseUpdater::install(const UpdateFeed::Release &release)
{
    if (m_busy)
        return;
    const QPointer<ReleaseUpdater> self(this);
    download(release, [self, release](std::optional<QByteArray> archive, QString why) {
        if (!self)
            return;
        if (!archive)
            self->failInstall(why);
        else
            self->installVerified(release, *archive);
    });
}

// The order matters: the new release is unpacked beside the old one, then the link is switched,
// then the program is started. A failure to unpack returns before the link is touched, so the
// current version stays in place.
void ReleaseUpdater::installVerified(const UpdateFeed::Release &release, const QByteArray &archive)
{
    // Worked out anew rather than taken from the offer, because the dialog may stay open for a
    // long time before the click.
    const std::optional<QString> folder =
        m_config.runningRelease ? perUserInstall(*m_config.runningRelease) : std::nullopt;
    if (!folder) {
        failInstall(QStringLiteral("not a per-user install"));
        return;
    }
    const ReleaseArchive::Unpacked unpacked =
        ReleaseArchive::unpack(archive, *folder, QStringLiteral("velbo-") + release.version);
    if (!unpacked.error.isEmpty()) {
        failInstall(unpacked.error);
        return;
    }
    // Read back from the result, since unpack may have had to choose another name: if velbo-1.3 is
    // taken, the folder is velbo-1.3-2, and the link must point there.
    const QString name = QFileInfo(unpacked.releaseFolder).fileName();
    QString linkError;
    if (!ReleaseFolder::switchCurrent(*folder, name, &linkError)) {
        failInstall(linkError);
        return;
    }
    Q_EMIT installed(unpacked.releaseFolder);
    // The path goes through the link just switched, so it leads into the new release. If the
    // launch fails, this process keeps running and the link still names the new version for the
    // next start.
    const QString program = QDir(*folder).filePath(QString::fromLatin1(ReleaseFolder::currentLink) + u'/'
                                                   + m_config.programInRelease);
    if (!m_config.relauncher.launch(program, {}))
        qCWarning(lcUpdater) << "the new version did not start; it runs at the next start";
    else
        m_config.relauncher.quit();
}

void ReleaseUpdater::openPage(const UpdateFeed::Release &release)
{
    if (release.page.isValid())
        QDesktopServices::openUrl(release.page);
}

// The common end of a failed install. The reason goes to the log, the signal and showFailure,
// though the default showFailure set in the constructor ignores it and shows a general message.
void ReleaseUpdater::failInstall(const QString &why)
{
    qCWarning(lcUpdater) << "update not installed:" << why;
    Q_EMIT installFailed(why);
    showFailure(why);
}

void ReleaseUpdater::defaultDialog(const Offer &offer)
{
    auto *box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The error is tested first because a failed check has no release either, and would otherwise
    // be shown as being up to date.
    if (offer.error) {
        box->setIcon(QMessageBox::Warning);
        box->setText(L::pick(QStringLiteral("Aktualizace se nepodařilo ověřit"), QStringLiteral("Couldn't check for updates")));
        box->addButton(QMessageBox::Ok);
    } else if (!offer.release) {
        box->setText(L::pick(QStringLiteral("Máte nejnovější verzi"), QStringLiteral("You're up to date")));
        box->addButton(QMessageBox::Ok);
    } else {
        // Copied because the click comes after this function has returned, when the caller's offer
        // no longer exists.
        const UpdateFeed::Release release = *offer.release;
        box->setText(L::pick(QStringLiteral("Je k dispozici Velbo %1").arg(release.version),
                             QStringLiteral("Velbo %1 is available").arg(release.version)));
        box->setInformativeText(L::pick(QStringLiteral("Máte verzi %1."), QStringLiteral("You have version %1."))
                                    .arg(m_config.currentVersion));
        QPushButton *go = offer.installable
            ? box->addButton(L::pick(QStringLiteral("Nainstalovat a spustit znovu"), QStringLiteral("Install and Relaunch")),
                             QMessageBox::AcceptRole)
            : box->addButton(L::pick(QStringLiteral("Otevřít stránku ke stažení"), QStringLiteral("Open Download Page")),
                             QMessageBox::AcceptRole);
        box->addButton(L::pick(QStringLiteral("Později"), QStringLiteral("Later")), QMessageBox::RejectRole);
        // The same flag picks the button's label and its action, so the click does what the label
        // said even if the install folder has changed since.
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
