#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>

// Waits that follow the work, not the machine's speed. A process at work
// uses CPU time in every stretch of a few seconds, however slowly a loaded
// machine lets it; one that hangs, or waits for what never comes, uses none.
namespace WorkProgress {

// The limit of a wait that has no work to follow (a window manager's answer,
// a reply, a line): it only ends a run that hangs, far beyond what a loaded
// machine takes, so that the suite reports where it stopped.
inline constexpr int hungMs = 120'000;

// CPU time a process ("self", or a process id) has used so far, all its
// threads, in clock ticks; 0 when it cannot be read.
inline qint64 cpuTicks(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Past the command name, in parentheses: the state (field 3) first; the
    // user and system times are fields 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// Waits for `done`, events processed meanwhile, for as long as the processes
// together keep working: at least a few clock ticks in every 20 s (waiting
// idle takes far less). False when they stopped before `done` held.
inline bool waitWhileWorking(const std::function<bool()> &done, const QStringList &pids)
{
    constexpr auto window = std::chrono::seconds(20);
    constexpr qint64 someWork = 5;
    const auto used = [&pids] {
        qint64 ticks = 0;
        for (const QString &pid : pids)
            ticks += cpuTicks(pid);
        return ticks;
    };
    qint64 before = used();
    QDeadlineTimer windowEnds(window);
    while (!done()) {
        QTest::qWait(50);
        if (!windowEnds.hasExpired())
            continue;
        const qint64 now = used();
        if (now - before < someWork)
            return done();
        before = now;
        windowEnds.setRemainingTime(window);
    }
    return true;
}

// Waits for `process` to end for as long as it works, or the processes it
// waits on (`alsoWorking`: a server, a service); false (and it is killed)
// when they all stopped working before it ended.
inline bool waitForExit(QProcess &process, const QStringList &alsoWorking = {})
{
    if (process.state() == QProcess::NotRunning)
        return process.error() != QProcess::FailedToStart;
    if (!process.waitForStarted(hungMs))
        return false;
    if (waitWhileWorking([&process] { return process.state() == QProcess::NotRunning; },
                         QStringList{QString::number(process.processId())} + alsoWorking))
        return true;
    process.kill();
    process.waitForFinished(hungMs);
    return false;
}

} // namespace WorkProgress
