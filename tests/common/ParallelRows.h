#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

// Runs every row of a suite whose rows each wait on processes of their own
// (mostly idle: pictures taken after a delay) as a run of its own, several at
// once, so the suite takes about as long as its slowest row. Each run is the
// suite's own executable asked for one "function:tag"; its report is passed
// on whole, and the result is the number of runs that failed.
namespace ParallelRows {

// The rows as the executable lists them: "function:tag", or "function".
inline QStringList rows(const QString &self)
{
    QProcess list;
    list.start(self, {QStringLiteral("-datatags")});
    if (!list.waitForFinished(-1) || list.exitCode() != 0)
        return {};
    QStringList rows;
    for (const QByteArray &line : list.readAllStandardOutput().split('\n')) {
        // "<class> <function>[ <tag>]"
        const QString text = QString::fromUtf8(line);
        const qsizetype function = text.indexOf(u' ');
        if (function < 0)
            continue;
        const qsizetype tag = text.indexOf(u' ', function + 1);
        rows.append(tag < 0 ? text.mid(function + 1)
                            : text.mid(function + 1, tag - function - 1) + u':' + text.mid(tag + 1));
    }
    return rows;
}

// How many runs at once: as many as the test holds of the machine's cores
// in CTest's count (VELBO_ROW_JOBS, set beside its PROCESSORS), so that the
// whole test run never asks for more than the cores; two when run by hand.
// Never more than the cores themselves.
inline int runsAtOnce()
{
    bool set = false;
    const int asked = qEnvironmentVariableIntValue("VELBO_ROW_JOBS", &set);
    return std::clamp(set && asked > 0 ? asked : 2, 1, std::max(1, QThread::idealThreadCount()));
}

// `first` tells the rows that take longest, started first so that none is
// left to run alone at the end.
inline int run(const QString &self, const std::function<bool(const QString &row)> &first)
{
    QStringList pending = rows(self);
    if (pending.isEmpty()) {
        std::fprintf(stderr, "could not list the rows of %s\n", qPrintable(self));
        return 1;
    }
    std::stable_partition(pending.begin(), pending.end(), first);
    const int jobs = runsAtOnce();
    std::vector<std::unique_ptr<QProcess>> running;
    int failed = 0;
    const auto finish = [&failed](QProcess &process) {
        const QByteArray report = process.readAllStandardOutput();
        std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
        std::fflush(stdout);
        if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            ++failed;
    };
    while (!pending.isEmpty() || !running.empty()) {
        while (!pending.isEmpty() && int(running.size()) < jobs) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(self, {pending.takeFirst()});
            running.push_back(std::move(process));
        }
        // Whichever ends first: the oldest is waited on in short steps.
        for (auto it = running.begin(); it != running.end();) {
            QProcess &process = **it;
            if (process.state() == QProcess::NotRunning || process.waitForFinished(20)) {
                finish(process);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return failed;
}

} // namespace ParallelRows
