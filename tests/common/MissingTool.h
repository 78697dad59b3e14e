#pragma once

#include <QtTest>

// A tool or server extension the suite needs is missing. A skip reads as a
// pass in ctest, so on CI (where scripts/setup installs everything) it fails.
#define VELBO_MISSING_TOOL(message)                                                                                    \
    do {                                                                                                               \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                       \
            QFAIL(message);                                                                                            \
        QSKIP(message);                                                                                                \
    } while (false)
