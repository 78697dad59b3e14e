#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts a new instance of this program and ends the running one. Both steps
// can be replaced, so a relaunch is tested without starting processes.
struct Relauncher
{
    // What runs around the start: `release` before the new process starts
    // (the application's single-instance name, which the new process must be
    // able to take), `reclaim` when it could not start.
    struct HandOver
    {
        std::function<void()> release;
        std::function<void()> reclaim;
    };

    // Starts `program` detached with exactly `arguments`; true once it runs.
    std::function<bool(const QString &program, const QStringList &arguments)> launch;
    // Ends the running instance through the event loop.
    std::function<void()> quit;

    // QProcess::startDetached and QCoreApplication::quit, with the hand-over
    // around the start.
    static Relauncher system(HandOver handOver = {});
    // This executable as the kernel knows it: the first argument may be a bare
    // name found through PATH, or a relative path from another folder.
    static QString program();
};
