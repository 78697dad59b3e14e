/*
 * Reads the command line into a StandinOptions value in one pass from left to right, and holds the
 * usage text. Flags that take a number fetch it through a shared lambda, which checks the range
 * with wholeNumber and moves the loop index on. The first unusable argument ends the pass with a
 * message in error, and the need for a port is checked after the loop.
 */
#include "StandinOptions.h"

namespace {

// Both bounds are inclusive. Text that is no number, or one too large for an int, fails in toInt
// and gives nullopt like a value out of range.
std::optional<int> wholeNumber(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

QString StandinOptions::usage()
{
    return QStringLiteral(
        "usage: velbo-standin --port PORT [--status CODE] [--delay-ms MS] [--malformed] [--christmas]\n"
        "  --port PORT     listen on 127.0.0.1:PORT (0 picks a free port)\n"
        "  --status CODE   answer every endpoint with this HTTP status (200-599)\n"
        "  --delay-ms MS   hold every answer back MS milliseconds\n"
        "  --malformed     answer 200 with a body cut short\n"
        "  --christmas     run the decorated vehicles whatever the month\n"
        "Serves GET /departures, /stops/search and /around-me until a signal ends it.\n");
}

std::optional<StandinOptions> StandinOptions::parse(const QStringList &arguments, QString *error)
{
    StandinOptions options;
    bool havePort = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &flag = arguments.at(i);
        const auto value = [&](int min, int max) -> std::optional<int> {
            // A flag at the end of the list has no value and fails like a bad number.
            if (i + 1 >= arguments.size())
                return std::nullopt;
            // Moving i consumes the value, so the loop does not read it as a flag: for "--port
            // 8080" at index 0, i becomes 1 here and the loop goes on at 2.
            return wholeNumber(arguments.at(++i), min, max);
        };
        if (flag == QLatin1String("--port")) {
            const auto port = value(0, 65535);
            if (!port) {
                *error = QStringLiteral("--port needs a number from 0 to 65535");
                return std::nullopt;
            }
            // The range check above makes this narrowing lossless.
            options.port = quint16(*port);
            havePort = true;
        } else if (flag == QLatin1String("--status")) {
            options.status = value(200, 599);
            if (!options.status) {
                *error = QStringLiteral("--status needs an HTTP status from 200 to 599");
                return std::nullopt;
            }
        } else if (flag == QLatin1String("--delay-ms")) {
            const auto delay = value(0, 600000);
            if (!delay) {
                *error = QStringLiteral("--delay-ms needs milliseconds from 0 to 600000");
                return std::nullopt;
            }
            options.delayMs = *delay;
        } else if (flag == QLatin1String("--malformed")) {
            options.malformed = true;
        } else if (flag == QLatin1String("--christmas")) {
            options.christmas = true;
        } else if (flag == QLatin1String("--help")) {
            // Parsing goes on after --help, so a later bad argument still fails.
            options.help = true;
        } else {
            *error = QStringLiteral("unknown argument: %1").arg(flag);
            return std::nullopt;
        }
    }
    if (!havePort && !options.help) {
        *error = QStringLiteral("--port is required");
        return std::nullopt;
    }
    return options;
}
