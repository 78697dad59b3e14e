#include "WelcomeLaunch.h"

#include <algorithm>

namespace WelcomeLaunch {

Decision decide(bool welcomed, bool loginItemDefaulted, const CommandLine &commandLine)
{
    Decision decision;
    const bool asked = commandLine.has(QStringLiteral("--welcome"))
        || commandLine.pathAfter(QStringLiteral("--welcome-snapshot")).has_value();
    if (welcomed && !asked)
        return decision;
    decision.defaultLoginItem = !welcomed && !loginItemDefaulted;
    decision.showWelcome = !commandLine.has(QStringLiteral("--snapshot"));
    return decision;
}

Showing showing(const CommandLine &commandLine)
{
    Showing result;
    if (const auto value = commandLine.valueAfter(QStringLiteral("--welcome-step"))) {
        bool ok = false;
        const qlonglong n = value->toLongLong(&ok, 10);
        if (ok)
            result.step = int(std::clamp<qlonglong>(n - 1, 0, 3));
    }
    result.snapshotPath = commandLine.pathAfter(QStringLiteral("--welcome-snapshot"));
    result.animates = !result.snapshotPath;
    if (const auto value = commandLine.valueAfter(QStringLiteral("--welcome-appearance")))
        result.appearance = *value == u"dark" ? Appearance::dark : Appearance::light;
    else if (result.snapshotPath)
        result.appearance = Appearance::light;
    return result;
}

Showing forwarded(const QStringList &arguments)
{
    QStringList kept{QStringLiteral("velbo")};
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"--welcome-step" || arguments[i] == u"--welcome-appearance") {
            kept << arguments[i] << arguments[i + 1];
            ++i;
        }
    }
    return showing(CommandLine(kept));
}

} // namespace WelcomeLaunch
