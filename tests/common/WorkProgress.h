#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>

// Waits that follow the work, not the machine's speed. A process at work
// uses CPU time in every stretch of a few seconds, however slowly a loaded
// machine lets it; one that hangs, or waits for what never comes, uses none.
namespace WorkProgress {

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

} // namespace WorkProgress
