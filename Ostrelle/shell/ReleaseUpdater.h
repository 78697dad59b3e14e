#pragma once

#include "Relauncher.h"
#include "UpdateFeed.h"
#include "UpdateFramework.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The project's own updater: reads the feed, compares versions, downloads a
// newer release archive and checks its size and Ed25519 signature before
// anything of it is unpacked. A per-user install (versioned release folders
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
    };

    // What the updater's dialog shows.
    struct Offer
    {
        std::optional<UpdateFeed::Release> release; // none: up to date
        std::optional<Error> error;
        bool installable = false; // else the download page is offered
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

    // Downloads, verifies and installs `release`, then relaunches.
    void install(const UpdateFeed::Release &release);
    // Opens the release's download page.
    void openPage(const UpdateFeed::Release &release);

    // Shows the updater's dialog; a non-modal box by default, replaced by tests.
    std::function<void(const Offer &)> showDialog;
    // Told when an install failed; a box by default.
    std::function<void(const QString &why)> showFailure;

    // The per-user install folder of a release folder: its parent, when that
    // holds the "current" link; none otherwise.
    static std::optional<QString> perUserInstall(const QString &releaseFolder);

Q_SIGNALS:
    void installed(const QString &releaseFolder);
    void installFailed(const QString &why);

private:
    void fetchFeed(std::function<void(std::optional<UpdateFeed::Release>, std::optional<Error>)> done);
    void download(const UpdateFeed::Release &release, std::function<void(std::optional<QByteArray>, QString)> done);
    void installVerified(const UpdateFeed::Release &release, const QByteArray &archive);
    void backgroundCheck();
    void failInstall(const QString &why);
    void defaultDialog(const Offer &offer);

    Config m_config;
    bool m_busy = false;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
};
