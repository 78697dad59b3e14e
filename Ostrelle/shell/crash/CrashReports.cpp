/*
 * Decides whether this launch gets a crash client, and gathers what that client needs from the
 * build's constants, the environment and the system. The start() without arguments feeds the other
 * one, which returns null at the first condition that fails and otherwise hands over a client
 * already started. The caller owns it and passes it back to sendTestReport() or sendQueue(), both
 * of which accept null.
 */
#include "CrashReports.h"

#include "AppInfo.h"
#include "CrashClient.h"
#include "Settings.h"
#include "ShellLog.h"
#include "UserFolders.h"

#include <QDir>
#include <QHostInfo>

namespace CrashReports {
namespace {

QString userName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

// $XDG_STATE_HOME when set to an absolute path, else ~/.local/state.
QString stateHome()
{
    return UserFolders::xdgHome("XDG_STATE_HOME", QStringLiteral("/.local/state"));
}

} // namespace

std::unique_ptr<CrashClient> start(Defaults &defaults, bool bareBuild, const QString &endpoint, const QString &key)
{
    if (bareBuild)
        return nullptr;
    // Comes before the endpoint check, so a packaged build without an endpoint drops the setting
    // too, while a bare build leaves it alone.
    Settings::sendCrashReports.remove(defaults);
    if (endpoint.isEmpty())
        return nullptr;
    CrashClient::Options options;
    // Strict parsing makes a malformed address an invalid URL instead of quietly correcting it.
    options.endpoint = QUrl(endpoint, QUrl::StrictMode);
    if (!CrashClient::isAllowedEndpoint(options.endpoint)) {
        // Says what is wrong without repeating the address.
        qCWarning(lcCrash) << "crash reports off: the build's endpoint is not an https address";
        return nullptr;
    }
    options.key = key;
    options.release =
        CrashClient::releaseName(QString::fromUtf8(AppInfo::shortVersion), QString::fromUtf8(AppInfo::buildNumber));
    // Both folders appended below lie under the root, so the client's link check covers each of
    // them.
    options.root = stateHome();
    options.folder = options.root + QStringLiteral("/velbo/crashes");
    // As texts show it, which is what the scrubber looks for.
    options.home = QDir::homePath();
    options.user = userName();
    options.host = QHostInfo::localHostName();
    auto client = std::make_unique<CrashClient>(options);
    client->start();
    return client;
}

std::unique_ptr<CrashClient> start()
{
    Defaults defaults = Defaults::standard();
    return start(defaults, Defaults::isBareBuild(), QString::fromUtf8(AppInfo::crashEndpoint),
                 QString::fromUtf8(AppInfo::crashKey));
}

void sendTestReport(CrashClient *client)
{
    if (!client)
        return;
    client->captureMessage(QString::fromLatin1(testMessage));
    // Blocks the caller; the result is ignored, so a timeout passes silently.
    client->flush(std::chrono::seconds(5));
}

void sendQueue(CrashClient *client)
{
    if (client)
        client->sendQueue();
}

} // namespace CrashReports
