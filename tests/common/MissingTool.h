#pragma once

#include <QtTest>

#include <unistd.h>

// A tool or server extension the suite needs is missing. A skip reads as a
// pass in ctest, so on CI (where scripts/setup installs everything) it fails.
#define VELBO_MISSING_TOOL(message)                                                                                    \
    do {                                                                                                               \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                       \
            QFAIL(message);                                                                                            \
        QSKIP(message);                                                                                                \
    } while (false)

// A case that needs root (device nodes, files and links of other users). CI
// runs as root, so there it must never be skipped.
#define VELBO_REQUIRE_ROOT(message)                                                                                    \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            VELBO_MISSING_TOOL(message);                                                                               \
    } while (false)
