/*
 * Runs one update session at a time: it fetches the feed, picks a newer release, downloads its
 * archive beside the installed versions, verifies the signature, unpacks it, switches "current"
 * and starts the new program. beginSession() and finishSession() bracket the work, and a request
 * made meanwhile is ignored or remembered for the session's end. The steps are chained through
 * network callbacks, which ask endIfCancelled() before going on, because cancel() itself sets a
 * flag and aborts the request. m_archive and m_downloaded together stand for a verified download,
 * which a later install() can use without fetching it again.
 */
#include "ReleaseUpdater.h"

#include "AppInfo.h"
#include "L.h"
#include "OldReleases.h"
#include "ReleaseArchive.h"
#include "ReleaseFolder.h"
#include "ReleaseSignature.h"
#include "ShellLog.h"
#include "UpdateLeftovers.h"
#include "UpdateTexts.h"
#include "WindowMessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QTemporaryFile>

#include <cerrno>

#include <unistd.h>

namespace {

// 1,048,576 bytes, the 1 MiB that the error text for a long answer mentions.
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

QString notPerUserInstall()
{
    return L::pick(QStringLiteral("Velbo neběží z vlastní instalace ve složce aplikací"),
                   QStringLiteral("Velbo does not run from its own install in the applications folder"));
}

// Writes all of `chunk` to the file; on failure the system's error number.
// A short write is tried again, so that a full disk answers with its own
// number rather than a count.
std::optional<int> writeAll(int fd, const QByteArray &chunk)
{
    qsizetype written = 0;
    while (written < chunk.size()) {
        // Starts after what is already written: if 6 of 10 bytes went out, the next call offers
        // the remaining 4.
        const ssize_t n = ::write(fd, chunk.constData() + written, size_t(chunk.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO stands in for it; going round again could loop
        // for ever.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    return std::nullopt;
}

} // namespace

std::optional<ReleaseUpdater::Config> ReleaseUpdater::fromBuild(QNetworkAccessManager *network)
{
    const QUrl feed(QString::fromUtf8(AppInfo::updateFeed), QUrl::StrictMode);
    // A build without a feed simply has no updates, which needs no warning; a feed or key that is
    // set but unusable gets one below.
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
    // Kept relative so that it can be found again under "current" after the switch: a program
    // /apps/one/bin/velbo in the release /apps/one becomes bin/velbo.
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
        // The reason goes in the body, as a sentence: a window manager may cut a long title.
        QMessageBox *box =
            WindowMessageBox::create(UpdateTexts::notInstalled(), why.left(1).toUpper() + why.mid(1) + u'.');
        WindowMessageBox::showWarningSign(*box);
        WindowMessageBox::addButton(*box, QStringLiteral("OK"), QMessageBox::AcceptRole, true);
        box->show();
    };
    showProgress = [this](const Progress &progress) { defaultProgress(progress); };
    // An interval of zero turns the scheduled checks off; those the user starts still work.
    if (m_config.interval.count() > 0)
        armCheck(m_config.firstCheck);
}

void ReleaseUpdater::armCheck(std::chrono::milliseconds delay)
{
    // Each tick sets up the next one. backgroundCheck() does nothing while a session runs, but the
    // chain goes on, so a skipped check is made up for at the next interval.
    m_nextCheck = clock().singleShot(delay, [this] {
        backgroundCheck();
        armCheck(m_config.interval);
    });
}

ReleaseUpdater::~ReleaseUpdater()
{
    // The request's end would run the session's ending on a half-destroyed
    // updater, and the wrapper's on one already gone: it ends unheard.
    if (m_reply) {
        // Disconnected before the abort, because abort() emits finished before it returns.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // The box is created without a parent, so nothing else deletes it; deleting null is harmless
    // when none is open.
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

// The folder around the release counts as a per-user install when it holds a symbolic link
// "current" and can be written to: for /home/user/apps/one that is /home/user/apps. Without
// either, the release can only be offered through its download page.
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
    // Looked up in the file system at each call, so a folder that loses its link or its write
    // permission while the program runs is noticed before the next download or install.
    return m_config.runningRelease ? perUserInstall(*m_config.runningRelease) : std::nullopt;
}

ReleaseUpdater::Offer ReleaseUpdater::offerFor(const std::optional<UpdateFeed::Release> &release,
                                               const std::optional<Error> &error) const
{
    Offer offer;
    offer.release = release;
    // "No update" is an ordinary result, not an error: the dialog reads an offer with neither
    // release nor error as up to date.
    if (error && error->code != noUpdateFound)
        offer.error = error;
    offer.installable = installFolder().has_value();
    // The release must equal the downloaded one in full and its file must still be held; a feed
    // entry that changed since is downloaded again.
    offer.downloaded = release && m_downloaded && *m_downloaded == *release && m_archive;
    return offer;
}

// Starts the request and remembers it in m_reply, where cancel() and the destructor find it. Two
// limits apply: the silence timeout starts over whenever data moves, the deadline covers the whole
// transfer.
QNetworkReply *ReleaseUpdater::startRequest(const QUrl &url, std::chrono::milliseconds deadline)
{
    QNetworkRequest request(url);
    // Follows redirects except from https to http; such a one ends as InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that takes the connection and then says nothing ends here.
    request.setTransferTimeout(int(m_config.silence.count()));
    QNetworkReply *reply = m_config.network->get(request);
    m_reply = reply;
    // A server that trickles ends at the deadline. The wait is the reply's
    // child, so that it goes with the reply.
    auto *wait = new DeadlineWait(reply);
    wait->timer = clock().singleShot(deadline, [reply] {
        // Marked before the abort, since the finished handlers run inside abort() and read the
        // mark to tell lateness from other cancelled requests.
        reply->setProperty("velbo.late", true);
        reply->abort();
    });
    return reply;
}

namespace {

// Why a request failed, in the user's words; Qt's own words, which are
// English whatever the user reads, go to the log.
QString requestError(const QNetworkReply &reply)
{
    const QString url = reply.url().toDisplayString();
    const QString host = reply.url().host();
    // Zero when no HTTP answer came at all, which lets the later branches look at the connection
    // error instead.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: the deadline and the length limit both end in abort() and so also show as
    // OperationCanceledError. Their marks are asked first; what is left of that error is told as a
    // server that does not answer.
    QString reason;
    if (reply.property("velbo.late").toBool())
        reason = L::pick(QStringLiteral("ze serveru %1 nepřišla včas celá odpověď"),
                         QStringLiteral("no complete answer in time from %1"))
                     .arg(url);
    else if (reply.property("velbo.tooLong").toBool())
        reason = L::pick(QStringLiteral("odpověď serveru %1 je delší než 1 MiB"),
                         QStringLiteral("the answer from %1 is longer than 1 MiB"))
                     .arg(url);
    else if (reply.error() == QNetworkReply::OperationCanceledError)
        reason = L::pick(QStringLiteral("server %1 neodpovídá"), QStringLiteral("no answer from %1")).arg(url);
    else if (status >= 400)
        reason = L::pick(QStringLiteral("server %1 odpověděl chybou HTTP %2"),
                         QStringLiteral("the server %1 answered with error HTTP %2"))
                     .arg(host)
                     .arg(status);
    else if (reply.error() == QNetworkReply::TemporaryNetworkFailureError
             || reply.error() == QNetworkReply::NetworkSessionFailedError)
        reason = L::pick(QStringLiteral("počítač není připojen k síti"),
                         QStringLiteral("the computer is not connected to a network"));
    else {
        switch (reply.error()) {
        case QNetworkReply::ConnectionRefusedError:
            reason = L::pick(QStringLiteral("server %1 odmítl spojení"),
                             QStringLiteral("the server %1 refused the connection"));
            break;
        case QNetworkReply::HostNotFoundError:
            reason = L::pick(QStringLiteral("server %1 se nenašel"), QStringLiteral("the server %1 was not found"));
            break;
        case QNetworkReply::SslHandshakeFailedError:
            reason = L::pick(QStringLiteral("totožnost serveru %1 nelze ověřit"),
                             QStringLiteral("the identity of the server %1 could not be verified"));
            break;
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            reason = L::pick(QStringLiteral("server %1 přesměrovává, kam nesmí"),
                             QStringLiteral("the server %1 redirects where it may not"));
            break;
        default:
            reason = L::pick(QStringLiteral("spojení se serverem %1 selhalo"),
                             QStringLiteral("the connection to the server %1 failed"));
            break;
        }
        reason = reason.arg(host);
    }
    // An answer found too long only after it was complete has no network error, and so no words of
    // Qt's to log.
    return UpdateTexts::logged(reason, reply.error() != QNetworkReply::NoError ? reply.errorString() : QString());
}

} // namespace

// Calls done once, with either a release or an error. Without a network that happens before this
// function returns, so a caller must have begun its session by then; otherwise it happens when the
// request ends, an abort included.
void ReleaseUpdater::fetchFeed(FeedDone done)
{
    if (!m_config.network) {
        done(std::nullopt, failure(L::pick(QStringLiteral("bez sítě"), QStringLiteral("no network"))));
        return;
    }
    QNetworkReply *reply = startRequest(m_config.feed, m_config.feedDeadline);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes) {
            reply->setProperty("velbo.tooLong", true);
            reply->abort();
        }
    });
    // Every check says in the log why it failed, whoever started it.
    const auto report = [done = std::move(done)](std::optional<UpdateFeed::Release> release,
                                                 std::optional<Error> error) {
        if (error && error->code != noUpdateFound)
            qCInfo(lcUpdates).noquote() << "update check failed:" << error->message;
        done(std::move(release), std::move(error));
    };
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = report] {
        reply->deleteLater();
        // All of it may have come in one piece, before any progress was told.
        if (reply->bytesAvailable() > maxFeedBytes)
            reply->setProperty("velbo.tooLong", true);
        // The mark is tested beside the error because an answer that arrived in one piece can be
        // too long and still have ended without one.
        if (reply->error() != QNetworkReply::NoError || reply->property("velbo.tooLong").toBool()) {
            done(std::nullopt, failure(requestError(*reply)));
            return;
        }
        const UpdateFeed::Parsed parsed = UpdateFeed::parse(reply->readAll());
        if (!parsed.error.isEmpty()) {
            done(std::nullopt, failure(parsed.error));
            return;
        }
        const auto newer = UpdateFeed::newest(parsed.releases, m_config.currentVersion);
        const QList<UpdateFeed::Rejected> unusable = UpdateFeed::unusable(parsed, m_config.currentVersion);
        // Logged even when another entry is used. The caller learns only the first reason, and
        // only when no usable newer release was found.
        for (const UpdateFeed::Rejected &entry : unusable)
            qCWarning(lcUpdates).nospace() << "feed entry " << entry.version << " not used: " << entry.why;
        if (newer)
            done(newer, std::nullopt);
        else if (!unusable.isEmpty())
            // What may be newer cannot be used: that is no "up to date".
            done(std::nullopt, Error{errorDomain, unusableInformation, unusable.first().why});
        else
            done(std::nullopt, Error{errorDomain, noUpdateFound, QStringLiteral("no update")});
    });
}

void ReleaseUpdater::progress(Progress::Stage stage, qint64 received, qint64 total)
{
    // Stored even when nothing is shown, so that a user who asks during a background session sees
    // the stage and amount it has reached. The stage none passes the test below in any session,
    // since it is what closes the progress box.
    m_progress = {stage, received, total};
    // A background session shows nothing until the user asks.
    if (m_background && !m_userWaiting && stage != Progress::Stage::none)
        return;
    if (showProgress)
        showProgress(m_progress);
}

// Callers have made sure that no session runs. Clearing m_cancelled keeps an earlier cancel from
// ending the new session.
void ReleaseUpdater::beginSession(bool background)
{
    m_busy = true;
    m_background = background;
    m_cancelled = false;
}

// Returns to idle, which must come before a dialog or a follow-up install(), as that would
// otherwise meet a busy updater. It clears m_userWaiting and m_askedInstall, so callers read both
// first. A verified download survives it.
void ReleaseUpdater::finishSession()
{
    m_busy = false;
    m_background = false;
    m_userWaiting = false;
    m_askedInstall.reset();
    progress(Progress::Stage::none);
}

// True means that the session has been ended here and the caller must return at once: a cancelled
// session shows no dialog and starts no install.
bool ReleaseUpdater::endIfCancelled()
{
    if (!m_cancelled)
        return false;
    qCInfo(lcUpdates) << "cancelled";
    finishSession();
    m_cancelled = false;
    return true;
}

std::optional<UpdateFeed::Release> ReleaseUpdater::takeAskedInstall()
{
    // Taking the request also empties it, so that one press leads to one install.
    return std::exchange(m_askedInstall, std::nullopt);
}

void ReleaseUpdater::cancel()
{
    // Once unpacking has begun, the session runs to its end.
    if (!m_busy || m_progress.stage == Progress::Stage::installing)
        return;
    // Set before the abort, whose finished handler already asks for it. An install requested
    // earlier in the session is dropped too, so the cancel has the last word.
    m_cancelled = true;
    m_askedInstall.reset();
    // The request's end runs the session's own ending, which sees the flag.
    if (m_reply)
        m_reply->abort();
}

void ReleaseUpdater::checkForUpdateInformation()
{
    if (m_busy)
        return;
    beginSession(false);
    // Only the user's own check probes: it shows at once that it runs, and
    // can be cancelled, as the feed may take a while to answer.
    progress(Progress::Stage::checking);
    // The callback holds a guarded pointer, which turns null with the updater, and tests it before
    // touching anything.
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self || self->endIfCancelled())
            return;
        // Read before finishSession(), which would discard it.
        const std::optional<UpdateFeed::Release> asked = self->takeAskedInstall();
        // The wrapper shows the result of its own probe.
        self->finishSession();
        // The install takes the place of the probe's result, so neither callback runs. The session
        // must be over by now: a busy install() would only queue the release again.
        if (asked)
            return self->install(*asked);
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
        // A background check reports no stage of its own, so none here means that the feed is
        // still being fetched, and it is shown as checking. A download under way appears with its
        // current amounts.
        progress(m_progress.stage == Progress::Stage::none ? Progress::Stage::checking : m_progress.stage,
                 m_progress.received, m_progress.total);
        return;
    }
    beginSession(false);
    progress(Progress::Stage::checking);
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self || self->endIfCancelled())
            return;
        const std::optional<UpdateFeed::Release> asked = self->takeAskedInstall();
        self->finishSession();
        if (asked)
            return self->install(*asked);
        // The user's own check always answers with a dialog, be it an offer, "up to date" or a
        // failure, unless it was cancelled or an install was asked for meanwhile.
        self->showDialog(self->offerFor(release, error));
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::userCheck, error);
    });
}

void ReleaseUpdater::backgroundCheck()
{
    if (m_busy)
        return;
    beginSession(true);
    const QPointer<ReleaseUpdater> self(this);
    fetchFeed([self](std::optional<UpdateFeed::Release> release, std::optional<Error> error) {
        if (!self)
            return;
        // Reported as soon as the feed is read, before any download and even after a cancel. The
        // session is still busy at this point, so an install() called from the callback is queued
        // and taken up by backgroundFound().
        if (self->onCycleFinished)
            self->onCycleFinished(Cycle::background, error);
        self->backgroundFound(release, error);
    });
}

// Carries a background session from the feed's answer to its end. With no release it ends quietly
// unless someone waits; a release that needs no download is offered at once; otherwise the archive
// is fetched first.
void ReleaseUpdater::backgroundFound(const std::optional<UpdateFeed::Release> &release,
                                     const std::optional<Error> &error)
{
    if (endIfCancelled())
        return;
    // Copied because finishSession() resets it before the decision below.
    const bool userWaiting = m_userWaiting;
    if (!release) {
        const std::optional<UpdateFeed::Release> asked = takeAskedInstall();
        finishSession();
        if (asked)
            install(*asked);
        // Only a user who asked meanwhile hears of a check that found nothing.
        else if (userWaiting)
            showDialog(offerFor(release, error));
        return;
    }
    const Offer offer = offerFor(release, std::nullopt);
    // A release that cannot be installed here leads to its page, so its archive is not fetched.
    // One already downloaded by an earlier check is offered again from the file still held.
    if (!offer.installable || offer.downloaded) {
        const std::optional<UpdateFeed::Release> asked = takeAskedInstall();
        finishSession();
        if (asked)
            install(*asked);
        else
            showDialog(offer);
        return;
    }
    // Downloaded and verified before it is offered: "Install and relaunch" then only installs.
    const UpdateFeed::Release found = *release;
    const QPointer<ReleaseUpdater> self(this);
    // The release is captured as a copy, since the download usually outlasts this call and its
    // parameters.
    download(found, [self, found](const QString &why) {
        if (!self || self->endIfCancelled())
            return;
        // install() sets this flag along with the request, so a user who pressed the button during
        // the download hears of a failure as well. The requested install is then not started,
        // whichever release it named.
        const bool waiting = self->m_userWaiting;
        const std::optional<UpdateFeed::Release> asked = self->takeAskedInstall();
        if (!why.isEmpty()) {
            // Nothing is offered that could not be fetched; whoever waits
            // hears why, once, and tomorrow's check tries again.
            qCWarning(lcUpdates).noquote() << "background download failed:" << why;
            self->finishSession();
            if (waiting)
                self->showFailure(why);
            return;
        }
        // The same session goes on into the install, so the progress box stays and no check can
        // slip in between. A request for a different release ends this session and starts one of
        // its own.
        if (asked && *asked == found) {
            // The user pressed "Install and relaunch" for this very download.
            self->m_background = false;
            return self->installVerified(found);
        }
        self->finishSession();
        if (asked)
            self->install(*asked);
        else
            self->showDialog(self->offerFor(found, std::nullopt));
    });
}

// Fetches and verifies one archive, then calls done with an empty string or the reason for the
// failure. Refusals call it before this function returns. On success m_archive and m_downloaded
// are both set; on failure both are empty. An earlier download is dropped at the start, so one
// archive at most is held.
void ReleaseUpdater::download(const UpdateFeed::Release &release, DownloadDone done)
{
    m_archive.reset();
    m_downloaded.reset();
    if (!m_config.network || !UpdateFeed::isAllowed(release.archive)) {
        done(L::pick(QStringLiteral("adresa archivu není povolená"),
                     QStringLiteral("the archive's address is not allowed")));
        return;
    }
    // Checked before anything is requested. The announced size then also limits what goes to disk,
    // as the transfer stops at the first chunk that would pass it.
    if (release.size <= 0 || release.size > m_config.maxArchiveBytes) {
        done(UpdateTexts::tooLarge(double(release.size)));
        return;
    }
    const std::optional<QString> folder = installFolder();
    if (!folder) {
        done(notPerUserInstall());
        return;
    }
    // Beside the versions: the same file system, and gone with the install.
    auto file = std::make_unique<QTemporaryFile>(
        QDir(*folder).filePath(QString::fromLatin1(UpdateLeftovers::downloadTemplate)));
    // Unbuffered: the chunks go to its descriptor directly. QTemporaryFile
    // hides this open(); QFile's is the same.
    if (!static_cast<QFile &>(*file).open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        done(UpdateTexts::logged(L::pick(QStringLiteral("ve složce %1 nelze založit stahovaný soubor"),
                                         QStringLiteral("the download could not be created in %1"))
                                     .arg(*folder),
                                 file->errorString()));
        return;
    }
    // In use while open: a start meanwhile leaves it alone.
    UpdateLeftovers::holdWhileOpen(file->handle());
    // From here m_archive owns the file on disk: QTemporaryFile removes it when destroyed, so
    // resetting the pointer is all the cleanup there is.
    m_archive = std::move(file);
    progress(Progress::Stage::downloading, 0, release.size);

    QNetworkReply *reply = startRequest(release.archive, m_config.archiveDeadline);
    // With the buffer limited to 262,144 bytes, Qt stops taking data from the connection until
    // some is read, so a slow disk slows the download instead of filling memory.
    reply->setReadBufferSize(readChunk);
    // Shared by the two handlers below, which run after this function has returned. At most one of
    // the two failures is ever set, as reading stops at the first.
    struct Transfer
    {
        qint64 written = 0;
        bool tooLong = false;
        std::optional<int> writeFailed; // the system's error number
    };
    auto transfer = std::make_shared<Transfer>();
    const auto drain = [this, reply, transfer, expected = release.size] {
        while (reply->bytesAvailable() > 0 && !transfer->tooLong && !transfer->writeFailed) {
            m_peakHeld = std::max(m_peakHeld, reply->bytesAvailable());
            const QByteArray chunk = reply->read(readChunk);
            // Tested before writing: with 1000 bytes announced and 900 written, a chunk of 100 is
            // accepted and one of 101 ends the download.
            if (transfer->written + chunk.size() > expected) {
                // More than announced is no archive of ours: stop reading at once.
                transfer->tooLong = true;
                // The finished handler runs inside this call, drops m_archive and may end the
                // session, so the flag is set before it and only the return follows. The same
                // holds for the abort after a failed write.
                reply->abort();
                return;
            }
            // Without a file the chunk counts as a failed write, rather than reaching for the
            // handle of a null pointer.
            transfer->writeFailed = m_archive ? writeAll(m_archive->handle(), chunk) : std::optional(EBADF);
            if (transfer->writeFailed) {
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
            [this, reply, release, key, transfer, drain, folder = *folder, done = std::move(done)] {
                reply->deleteLater();
                // Data may still be waiting that no readyRead handler has taken; left there, it
                // would make the archive look short. This last read can itself find the archive
                // too long or the disk full, so it comes before the tests below.
                if (reply->error() == QNetworkReply::NoError)
                    drain();
                const auto fail = [this, &done](const QString &why) {
                    // The partial file goes with it.
                    m_archive.reset();
                    // Called last: done() may begin another session with a new archive, which a
                    // reset after it would delete.
                    done(why);
                };
                // The reasons found here go before the reply's own error, because the aborts they
                // caused would otherwise be reported as a server that does not answer.
                if (transfer->tooLong)
                    return fail(L::pick(QStringLiteral("archiv je delší než ohlášených %1 bajtů"),
                                        QStringLiteral("the archive is longer than the %1 bytes announced"))
                                    .arg(release.size));
                if (transfer->writeFailed)
                    return fail(UpdateTexts::logged(
                        UpdateTexts::cannotWrite(*transfer->writeFailed, folder,
                                                 L::pick(QStringLiteral("stahovaný soubor nelze zapsat"),
                                                         QStringLiteral("the download could not be written"))),
                        qt_error_string(*transfer->writeFailed)));
                if (reply->error() != QNetworkReply::NoError)
                    return fail(requestError(*reply));
                // A connection can end without an error and still deliver too little; naming both
                // counts says more than a signature that does not match.
                if (transfer->written != release.size)
                    return fail(L::pick(QStringLiteral("archiv má %1 bajtů, ne ohlášených %2"),
                                        QStringLiteral("the archive has %1 bytes, not the %2 announced"))
                                    .arg(transfer->written)
                                    .arg(release.size));
                // Verified from the file, mapped rather than read: nothing of it is unpacked before.
                uchar *mapped = m_archive->map(0, release.size);
                if (!mapped)
                    return fail(UpdateTexts::logged(L::pick(QStringLiteral("stažený soubor nelze přečíst"),
                                                            QStringLiteral("the download could not be read")),
                                                    m_archive->errorString()));
                // fromRawData() copies nothing, so the mapping has to stay until the check is
                // done; it is undone right after, before the result is looked at.
                const bool verified = ReleaseSignature::verify(
                    QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), release.size), release.signature,
                    key);
                m_archive->unmap(mapped);
                if (!verified)
                    return fail(L::pick(QStringLiteral("podpis archivu nesouhlasí"),
                                        QStringLiteral("the archive's signature does not match")));
                // Set only now: offerFor() and install() take this value, together with the open
                // file, to mean that the archive has been verified.
                m_downloaded = release;
                done(QString());
            });
}

// Starts an install or attaches it to the running session. When idle, it uses the archive already
// verified or downloads it first. When busy, the request waits for the session's end; a later
// request replaces an earlier one.
void ReleaseUpdater::install(const UpdateFeed::Release &release)
{
    if (m_busy) {
        // Unpacking already: this is that install.
        if (m_progress.stage == Progress::Stage::installing)
            return;
        // The session under way may be fetching this very archive: its
        // progress shows now, and the install follows its end.
        m_askedInstall = release;
        // Makes a background session visible from now on, and has its failure shown rather than
        // just logged.
        m_userWaiting = true;
        progress(m_progress.stage == Progress::Stage::none ? Progress::Stage::checking : m_progress.stage,
                 m_progress.received, m_progress.total);
        return;
    }
    beginSession(false);
    if (m_downloaded && *m_downloaded == release && m_archive) {
        installVerified(release);
        return;
    }
    const QPointer<ReleaseUpdater> self(this);
    download(release, [self, release](const QString &why) {
        if (!self || self->endIfCancelled())
            return;
        // The reason ends in failInstall(), which closes the session; success keeps the session
        // open for the unpacking.
        if (!why.isEmpty())
            self->failInstall(why);
        else
            self->installVerified(release);
    });
}

// Needs a running session and a verified archive, and ends the session on every path, directly or
// through failInstall().
void ReleaseUpdater::installVerified(const UpdateFeed::Release &release)
{
    // Comes before unpack(), which blocks until tar has ended: this stage is what makes cancel()
    // and a second install() do nothing.
    progress(Progress::Stage::installing);
    const std::optional<QString> folder = installFolder();
    if (!folder || !m_archive) {
        failInstall(notPerUserInstall());
        return;
    }
    // A folder from installFolder() implies that runningRelease is set, so it can be dereferenced
    // here and below. It is passed as in use, which keeps unpack() from replacing the files this
    // process runs from.
    const ReleaseArchive::Unpacked unpacked =
        ReleaseArchive::unpack(m_archive->fileName(), *folder, ReleaseFolder::nameFor(release.version), release.version,
                               {*m_config.runningRelease});
    // The archive has served its purpose whether or not unpacking worked; this deletes the file,
    // and another attempt downloads it anew.
    m_archive.reset();
    m_downloaded.reset();
    if (!unpacked.error.isEmpty()) {
        failInstall(unpacked.error);
        return;
    }
    // Taken from the result, not from nameFor() again: when a folder of that name is in use, the
    // new one is called name-2 or higher, and the link must name the real one.
    const QString name = QFileInfo(unpacked.releaseFolder).fileName();
    QString linkError;
    // After a failure here the unpacked folder stays; a later install of the same version can
    // replace it, as nothing runs from it.
    if (!ReleaseFolder::switchCurrent(*folder, name, &linkError)) {
        failInstall(UpdateTexts::logged(L::pick(QStringLiteral("odkaz „current“ nelze přepnout"),
                                                QStringLiteral("the link \"current\" could not be switched")),
                                        linkError));
        return;
    }
    // The new version and the running one (the step back) stay; older ones go.
    for (const QString &gone : OldReleases::prune(*folder, {unpacked.releaseFolder, *m_config.runningRelease}))
        qCInfo(lcUpdates).noquote() << "old release removed:" << gone;
    // Ended before the signal, so the progress box is closed and a slot of installed finds the
    // updater idle.
    finishSession();
    Q_EMIT installed(unpacked.releaseFolder);
    // Goes through the link instead of the release folder: with the install in /apps and the
    // program bin/velbo, it starts /apps/current/bin/velbo, which is now the new version.
    const QString program =
        QDir(*folder).filePath(QString::fromLatin1(ReleaseFolder::currentLink) + u'/' + m_config.programInRelease);
    // This process quits only once the new one has been started. Otherwise it carries on from its
    // own release folder, which the pruning above has spared.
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

// The common end of an install that failed. The archive is dropped, so the next try downloads
// again, and the session is closed before the signal and the message, so that either may lead to a
// new attempt.
void ReleaseUpdater::failInstall(const QString &why)
{
    m_archive.reset();
    m_downloaded.reset();
    finishSession();
    qCWarning(lcUpdates).noquote() << "update not installed:" << why;
    Q_EMIT installFailed(why);
    showFailure(why);
}

void ReleaseUpdater::defaultDialog(const Offer &offer)
{
    QMessageBox *box = nullptr;
    // An error outweighs a release. Without either, the offer means that this version is the
    // newest.
    if (offer.error || !offer.release) {
        const UpdateTexts::Message message = !offer.error ? UpdateTexts::upToDate(m_config.currentVersion)
            : offer.error->code == unusableInformation    ? UpdateTexts::unusable()
                                                          : UpdateTexts::checkFailed();
        box = WindowMessageBox::create(message.title, message.text);
        if (message.failure)
            WindowMessageBox::showWarningSign(*box);
        WindowMessageBox::addButton(*box, QStringLiteral("OK"), QMessageBox::AcceptRole, true);
    } else {
        // Copied for the click handler, as the offer itself belongs to the caller and the box does
        // not block.
        const UpdateFeed::Release release = *offer.release;
        QString text = L::pick(QStringLiteral("Máte verzi %1."), QStringLiteral("You have version %1."))
                           .arg(m_config.currentVersion);
        if (offer.downloaded)
            text += u' '
                + L::pick(QStringLiteral("Nová verze je stažená a ověřená."),
                          QStringLiteral("The new version is downloaded and verified."));
        box = WindowMessageBox::create(L::pick(QStringLiteral("Je k dispozici Velbo %1").arg(release.version),
                                               QStringLiteral("Velbo %1 is available").arg(release.version)),
                                       text);
        QAbstractButton *go = WindowMessageBox::addButton(
            *box,
            offer.installable
                ? L::pick(QStringLiteral("Nainstalovat a spustit znovu"), QStringLiteral("Install and relaunch"))
                : L::pick(QStringLiteral("Otevřít stránku ke stažení"), QStringLiteral("Open download page")),
            QMessageBox::AcceptRole, true);
        WindowMessageBox::addButton(*box, L::pick(QStringLiteral("Později"), QStringLiteral("Later")),
                                    QMessageBox::RejectRole, false);
        const bool installable = offer.installable;
        const QPointer<ReleaseUpdater> self(this);
        // The click may come long after the offer. Whether it installs or opens the page was fixed
        // when the button got its label; install() still looks at the session and the folder as
        // they are then.
        connect(go, &QAbstractButton::clicked, this, [self, release, installable] {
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

// One box serves a whole session: it is created at the first visible stage, relabelled at each
// later one and dropped at the stage none.
void ReleaseUpdater::defaultProgress(const Progress &progress)
{
    using Stage = Progress::Stage;
    if (progress.stage == Stage::none) {
        // Possibly from inside its own Cancel: gone once that returns, and
        // a session that follows at once gets a box of its own.
        QProgressDialog *box = m_progressBox.data();
        m_progressBox.clear();
        if (box) {
            box->hide();
            box->deleteLater();
        }
        return;
    }
    if (!m_progressBox) {
        m_progressBox = new QProgressDialog();
        // Also keeps setValue() from processing events, which it does in a modal dialog and which
        // could re-enter the updater in the middle of a transfer.
        m_progressBox->setWindowModality(Qt::NonModal);
        // Without these two the box would reset and hide itself when the download reaches its
        // maximum, with the install still to come.
        m_progressBox->setAutoClose(false);
        m_progressBox->setAutoReset(false);
        // Shows the box at once; by default QProgressDialog waits some seconds first.
        m_progressBox->setMinimumDuration(0);
        // Cancel, Escape and closing the window all end the session.
        connect(m_progressBox, &QProgressDialog::canceled, this, &ReleaseUpdater::cancel);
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
    // Unpacking cannot be cancelled: no button then.
    m_progressBox->setCancelButtonText(
        progress.stage == Stage::installing ? QString() : L::pick(QStringLiteral("Zrušit"), QStringLiteral("Cancel")));
    // Unknown amounts show as a busy bar.
    const int scale = progress.total > 0 ? 1000 : 0;
    m_progressBox->setRange(0, scale);
    // Counted in thousandths, because byte counts may not fit the bar's int: 3,000,000 of
    // 12,000,000 bytes gives 250. The product is computed in 64 bits before the division.
    m_progressBox->setValue(scale ? int(progress.received * scale / progress.total) : 0);
    // Raised only when it first appears, so that later progress does not take the focus from the
    // window the user works in.
    if (!m_progressBox->isVisible()) {
        m_progressBox->show();
        m_progressBox->raise();
        m_progressBox->activateWindow();
    }
}
