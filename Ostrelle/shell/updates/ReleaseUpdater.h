#pragma once

#include "Clock.h"
#include "Relauncher.h"
#include "UpdateFeed.h"
#include "UpdateFramework.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QTemporaryFile;

// The project's own updater: reads the feed, compares versions, downloads a
// newer release archive and checks its size and Ed25519 signature before
// anything of it is unpacked. The archive streams to a file in the install
// folder, so memory stays small whatever the server sends. A per-user install (versioned release folders
// beside a "current" link) is updated in place: the new version is unpacked
// beside the running one, "current" switched in one rename, and the program
// started anew. Any other install is offered the release's download page.
class ReleaseUpdater : public QObject, public UpdateFramework
{
    Q_OBJECT

public:
    struct Config
    {
        QUrl feed;
        QByteArray publicKey; // 32 bytes
        QString currentVersion;
        QNetworkAccessManager *network = nullptr;
        // The release folder this copy runs from, when it is part of a
        // per-user install; none otherwise.
        std::optional<QString> runningRelease;
        // The program below its release folder ("bin/velbo").
        QString programInRelease;
        Relauncher relauncher = Relauncher::system();
        // Automatic checks: the first after `firstCheck`, then every `interval`; zero: none.
        std::chrono::milliseconds firstCheck{0};
        std::chrono::milliseconds interval{0};
        // Every request ends after this long without a byte, and after its
        // deadline whatever it receives. The feed is small (1 MiB at most):
        // a check the user waits for ends within 30 s, silent or trickling.
        std::chrono::milliseconds silence{std::chrono::seconds(30)};
        std::chrono::milliseconds feedDeadline{std::chrono::seconds(30)};
        std::chrono::milliseconds archiveDeadline{std::chrono::minutes(30)};
        qint64 maxArchiveBytes = UpdateFeed::maxArchiveBytes;
        // Times the automatic checks and the deadlines; the system clock
        // when absent. Not owned.
        Clock *clock = nullptr;
    };

    // What the updater's dialog shows.
    struct Offer
    {
        std::optional<UpdateFeed::Release> release; // none: up to date
        std::optional<Error> error;
        bool installable = false; // else the download page is offered
        bool downloaded = false;  // verified and waiting beside the install
    };

    // What a session is doing, for the progress the user sees.
    struct Progress
    {
        enum class Stage { none, checking, downloading, installing } stage = Stage::none;
        qint64 received = 0;
        qint64 total = 0;
    };

    // The updater's configuration from the build, or none when the build
    // sets no feed or no usable public key.
    static std::optional<Config> fromBuild(QNetworkAccessManager *network);

    explicit ReleaseUpdater(Config config, QObject *parent = nullptr);
    ~ReleaseUpdater() override;

    bool sessionInProgress() const override;
    bool canCheckForUpdates() const override;
    void checkForUpdateInformation() override;
    void checkForUpdates() override;

    // Installs `release` and relaunches: at once when its verified archive
    // is already here, else after downloading and verifying it. Asked while
    // a session runs, it shows that session's progress and goes on when it
    // ends: straight to installing when that session downloaded `release`.
    void install(const UpdateFeed::Release &release);
    // The progress box's Cancel: ends the check or download under way,
    // removes what it had downloaded and says nothing more. Unpacking is
    // not cancelled.
    void cancel();
    // The release whose verified archive waits for "Install and relaunch".
    const std::optional<UpdateFeed::Release> &downloaded() const { return m_downloaded; }
    // Most bytes of an archive held in memory at once by any download so far.
    qint64 peakBytesHeld() const { return m_peakHeld; }
    // Opens the release's download page.
    void openPage(const UpdateFeed::Release &release);

    // Shows the updater's dialog; a non-modal box by default, replaced by tests.
    std::function<void(const Offer &)> showDialog;
    // Told when an install failed; a box by default.
    std::function<void(const QString &why)> showFailure;
    // Told when a session the user waits for moves on; Stage::none closes
    // the progress. A progress box with Cancel by default.
    std::function<void(const Progress &)> showProgress;

    // The per-user install folder of a release folder: its parent, when that
    // holds the "current" link; none otherwise.
    static std::optional<QString> perUserInstall(const QString &releaseFolder);

Q_SIGNALS:
    void installed(const QString &releaseFolder);
    void installFailed(const QString &why);

private:
    using FeedDone = std::function<void(std::optional<UpdateFeed::Release>, std::optional<Error>)>;
    using DownloadDone = std::function<void(QString why)>; // empty: m_archive holds the verified archive
    QNetworkReply *startRequest(const QUrl &url, std::chrono::milliseconds deadline);
    void fetchFeed(FeedDone done);
    void download(const UpdateFeed::Release &release, DownloadDone done);
    void installVerified(const UpdateFeed::Release &release);
    void backgroundCheck();
    void backgroundFound(const std::optional<UpdateFeed::Release> &release, const std::optional<Error> &error);
    void beginSession(bool background);
    // Ends a session the user cancelled; false when it was not cancelled.
    bool endIfCancelled();
    // The install the user asked for during the session that just ended.
    std::optional<UpdateFeed::Release> takeAskedInstall();
    // The next automatic check after `delay`, then every interval.
    void armCheck(std::chrono::milliseconds delay);
    Clock &clock() const { return m_config.clock ? *m_config.clock : Clock::system(); }
    void failInstall(const QString &why);
    void finishSession();
    void progress(Progress::Stage stage, qint64 received = 0, qint64 total = 0);
    Offer offerFor(const std::optional<UpdateFeed::Release> &release, const std::optional<Error> &error) const;
    std::optional<QString> installFolder() const;
    void defaultDialog(const Offer &offer);
    void defaultProgress(const Progress &progress);

    Config m_config;
    bool m_busy = false;
    bool m_background = false;
    Progress m_progress;
    // The user asked while a background session ran: it ends in the dialog.
    bool m_userWaiting = false;
    // "Install and relaunch" pressed while a session ran: it follows that session.
    std::optional<UpdateFeed::Release> m_askedInstall;
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<Clock::Timer> m_nextCheck;
    std::unique_ptr<QTemporaryFile> m_archive;
    std::optional<UpdateFeed::Release> m_downloaded;
    qint64 m_peakHeld = 0;
    QPointer<QProgressDialog> m_progressBox;
};
