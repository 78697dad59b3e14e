#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>

class LoginItemService;

// Opening the application at login. A bare build (one run from its build
// tree) has no login item: nothing is read, written or logged for it.
namespace LoginItem {

// One line to the system log.
using LogSink = std::function<void(const QString &line)>;

// The start of the line a failed switch logs, followed by the reason.
inline constexpr QLatin1String failurePrefix{"Velbo Quay: could not change the login item: "};

// Whether this build has a login item (it is not a bare build).
bool isAvailable();
// Whether it is on; false in a bare build.
bool isEnabled();

// Switches it on or off, every time, also to the state it is in. A failure
// is logged (one line) and goes no further. Nothing in a bare build.
void set(bool on);
// The switch itself, through `service`, logging to `log`.
void set(bool on, LoginItemService &service, const LogSink &log);

// At start: an entry of ours that is on but starts a copy since moved, an
// older release folder or a versioned path is pointed at this install's
// stable path. A failure is logged like set()'s. Nothing in a bare build.
void renew();
void renew(LoginItemService &service, const LogSink &log);

// syslog, with the line as data, never as a format.
void logToSystem(const QString &line);

} // namespace LoginItem
