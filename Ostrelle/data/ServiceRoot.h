#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the departures service lives: the build's HTTPS root, or, for tests
// and the bundled demo, an override that may only point at this machine, so
// that nothing in the environment can send the install identifier, searches
// or positions elsewhere.
namespace ServiceRoot {

inline constexpr const char *overrideVariable = "VELBO_SERVICE_ROOT";

struct Choice
{
    QUrl url;        // invalid when no usable root exists
    QString warning; // why an override or the build's root was refused
};

// True for http(s) URLs whose host is a loopback address or "localhost".
bool isLoopback(const QUrl &url);

// The build root must be HTTPS (plain HTTP only to a loopback host); an
// override is honoured only for a loopback host, over HTTP or HTTPS. Either
// must be an absolute URL without user, query or fragment.
Choice choose(const QString &buildRoot, const std::optional<QString> &override);

// choose() with AppInfo::serviceRoot and the environment; warns once.
QUrl fromEnvironment();

} // namespace ServiceRoot
