#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

// Ends a launcher's busy feedback for a launch this instance took over: a
// second launch hands its startup id to the running instance and exits, so
// no window of its own ever completes it.
class LaunchFeedback
{
public:
    virtual ~LaunchFeedback() = default;

    // Tells the desktop that the launch with `startupId` is done.
    virtual void complete(const QByteArray &startupId) = 0;

    // The startup-notification "remove" message for `startupId` in the
    // 20-byte pieces an X client message carries, its closing NUL included.
    static QList<QByteArray> removeMessage(const QByteArray &startupId);

    // The window system's; one that does nothing where there is no X server.
    static std::unique_ptr<LaunchFeedback> createNative();
};
