// A program that starts the crash-report client and then dies of the signal
// its argument names, for the crash-report tests.
#include "CrashClient.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// A real fault: the undefined-behaviour sanitizer would end the run with its
// own report before the signal came.
[[gnu::no_sanitize_undefined]] void writeToNowhere()
{
    volatile int *nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    CrashClient::Options options;
    options.folder = QString::fromLocal8Bit(argv[1]);
    options.release = CrashClient::releaseName(QStringLiteral("1.2"), QStringLiteral("7"));
    CrashClient client(options);
    client.start();
    if (std::strcmp(argv[2], "segv") == 0) {
        writeToNowhere();
    } else if (std::strcmp(argv[2], "abort") == 0) {
        std::abort();
    }
    return 0;
}
