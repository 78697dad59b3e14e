#pragma once

#include <QByteArray>

// The part of crash reporting that runs inside a fatal signal: on an
// alternate stack, with only async-signal-safe calls, it writes the signal,
// the time, the prepared header and a backtrace into a file opened in
// advance, then lets the signal take its default course.
namespace CrashHandler {

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
// `fd` stays open for the rest of the process; `header` (the release line)
// is copied now. Returns false when the handler could not be installed.
bool install(int fd, const QByteArray &header);

// Whether install() succeeded in this process.
bool installed();

} // namespace CrashHandler
