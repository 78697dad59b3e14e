/*
 * Settles one service URL from two candidates: fromEnvironment() gathers the build's root and the
 * override, and choose() tries the override first, then the build's root. Refusals gather in
 * Choice::warning instead of being logged on the spot, so choose() depends on its arguments alone
 * and its caller does the logging.
 */
#include "ServiceRoot.h"

#include "AppInfo.h"
#include "DataLog.h"

#include <QHostAddress>

namespace ServiceRoot {
namespace {

bool isPlainRoot(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery()
        && !url.hasFragment() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

bool isLoopback(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString host = url.host(); // QUrl lower-cases names and normalises addresses
    if (host == QLatin1String("localhost"))
        return true;
    // Parses address literals only and looks no name up, so a host name other than "localhost"
    // gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Choice choose(const QString &buildRoot, const std::optional<QString> &override)
{
    Choice choice;
    if (override) {
        const QUrl url(*override, QUrl::StrictMode);
        if (isPlainRoot(url) && isLoopback(url)) {
            choice.url = url;
            return choice;
        }
        choice.warning = QStringLiteral("%1 ignored: only a loopback http(s) address is accepted")
                             .arg(QLatin1String(overrideVariable));
    }
    const QUrl url(buildRoot, QUrl::StrictMode);
    if (isPlainRoot(url) && (url.scheme() == QLatin1String("https") || isLoopback(url))) {
        choice.url = url;
    } else {
        // With both candidates refused, the two reasons share one warning and url stays invalid.
        if (!choice.warning.isEmpty())
            choice.warning += QStringLiteral("; ");
        choice.warning += QStringLiteral("the build's service root is not an HTTPS address");
    }
    return choice;
}

QUrl fromEnvironment()
{
    // A variable that is set but empty still counts as an override, and is refused with a warning.
    std::optional<QString> override;
    if (qEnvironmentVariableIsSet(overrideVariable))
        override = qEnvironmentVariable(overrideVariable);
    const Choice choice = choose(QString::fromUtf8(AppInfo::serviceRoot), override);
    if (!choice.warning.isEmpty())
        qCWarning(lcService).noquote() << choice.warning;
    return choice.url;
}

} // namespace ServiceRoot
