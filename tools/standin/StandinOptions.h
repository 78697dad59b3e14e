#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The stand-in's command line: where to listen and the switches tests use to
// make every answer fail in a chosen way.
struct StandinOptions
{
    quint16 port = 0;          // 0: any free port
    std::optional<int> status; // answer every endpoint with this status
    int delayMs = 0;           // hold every answer back this long
    bool malformed = false;    // cut every 200 body short, so it is not valid JSON
    bool christmas = false;    // decorated vehicles whatever the month
    bool help = false;         // print the usage and end

    static QString usage();
    // `arguments` without the program name; nullopt with `error` set when they are
    // unusable. With --help nothing else is required.
    static std::optional<StandinOptions> parse(const QStringList &arguments, QString *error);
};
