// velbo-standin: a local stand-in of the departures service for tests and the demo.
#include "StandinOptions.h"
#include "StandinServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QString error;
    const auto options = StandinOptions::parse(app.arguments().mid(1), &error);
    if (!options) {
        std::fprintf(stderr, "velbo-standin: %s\n%s", qPrintable(error), qPrintable(StandinOptions::usage()));
        return 2;
    }

    if (options->help) {
        std::fputs(qPrintable(StandinOptions::usage()), stdout);
        return 0;
    }

    StandinServer server(*options);
    if (!server.listen(&error)) {
        std::fprintf(stderr, "velbo-standin: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options->port),
                     qPrintable(error));
        return 1;
    }
    // The one line a caller waits for; it runs until a signal ends it.
    std::printf("velbo-standin listening on http://127.0.0.1:%u/\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
