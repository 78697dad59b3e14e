#include "LaunchOptions.h"

#include "AppInfo.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace LaunchOptions {
namespace {

struct Flag
{
    const char *name;
    // The values read after it, as named in the help ("FILE", "N" …).
    const char *values;
    int valueCount;
    // --snapshot's seconds: taken when the next argument is no long flag.
    bool optionalValue;
    const char *help;
};

// Every flag the entry point, the delegate and the windows read.
constexpr std::array flags{
    Flag{"--settings", "", 0, false, "open the settings"},
    Flag{"--choose-stop", "", 0, false, "open the stop picker"},
    Flag{"--welcome", "", 0, false, "show the welcome window again"},
    Flag{"--welcome-step", "N", 1, false, "start the welcome window at step N (1-4)"},
    Flag{"--welcome-appearance", "dark|light", 1, false, "show the welcome window dark or light"},
    Flag{"--full-screen", "", 0, false, "enter the full-screen board"},
    Flag{"--demo", "", 0, false, "send a test tram"},
    Flag{"--demo-delay", "", 0, false, "send a test tram that is sent back delayed"},
    Flag{"--demo-early", "", 0, false, "send three early vehicles"},
    Flag{"--demo-mazacka", "", 0, false, "send the works tram"},
    Flag{"--demo-christmas", "", 0, false, "send decorated vehicles"},
    Flag{"--check-updates", "", 0, false, "check for updates"},
    Flag{"--snapshot", "FILE [SECONDS]", 1, true, "save a picture of the board after SECONDS (5) and quit"},
    Flag{"--settings-snapshot", "FILE", 1, false, "save a picture of the settings and quit"},
    Flag{"--picker-snapshot", "FILE", 1, false, "save a picture of the stop picker and quit"},
    Flag{"--welcome-snapshot", "FILE", 1, false, "save a picture of the welcome window and quit"},
    Flag{"--touchbar-snapshot", "FILE", 1, false, "save a picture of the touch bar's controls and quit"},
    Flag{"--board-test", "FILE", 1, false, "draw four sample boards"},
    Flag{"--link-preview", "FILE", 1, false, "draw the link preview picture"},
    Flag{"--link-video", "FILE", 1, false, "make the link video (H.264 in MP4)"},
    Flag{"--render-preview", "FOLDER", 1, false, "draw the vehicle gallery"},
    Flag{"--export-assets", "FOLDER", 1, false, "export every vehicle's door frames"},
    Flag{"--dump", "", 0, false, "print the live board and the panel's geometry"},
    Flag{"--nearby", "LAT LON", 2, false, "print the platforms near a place"},
    Flag{"--train-test", "", 0, false, "print the train-family check"},
    Flag{"--polling-test", "", 0, false, "walk the activity states for a minute, printing STEP lines"},
    Flag{"--stop-test", "", 0, false, "switch stops, printing STEP lines"},
    Flag{"--status-item", "", 0, false, "print where the tray item is"},
    Flag{"--speech-test", "", 0, false, "print the spoken board"},
    Flag{"--accept-move", "", 0, false, "accept the offer to move after two seconds"},
    Flag{"--applications-folder", "DIR", 1, false, "where an accepted move goes"},
    Flag{"--ravlo-test", "", 0, false, "send a test crash report"},
};

// Options QApplication takes for itself, with the number of values each reads.
constexpr std::array<std::pair<const char *, int>, 15> qtOptions{{
    {"-platform", 1},
    {"-platformpluginpath", 1},
    {"-platformtheme", 1},
    {"-plugin", 1},
    {"-display", 1},
    {"-name", 1},
    {"-style", 1},
    {"-stylesheet", 1},
    {"-session", 1},
    {"-qwindowgeometry", 1},
    {"-qwindowtitle", 1},
    {"-qwindowicon", 1},
    {"-reverse", 0},
    {"-nograb", 0},
    {"-sync", 0},
}};

const Flag *flagNamed(const QString &name)
{
    const auto found = std::find_if(flags.begin(), flags.end(),
                                    [&name](const Flag &flag) { return name == QLatin1String(flag.name); });
    return found == flags.end() ? nullptr : &*found;
}

std::optional<int> qtOptionValues(const QString &name)
{
    for (const auto &[option, values] : qtOptions) {
        if (name == QLatin1String(option))
            return values;
    }
    return std::nullopt;
}

QString program(const CommandLine &commandLine)
{
    const QStringList &arguments = commandLine.arguments();
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("velbo") : name;
}

Early usageError(const CommandLine &commandLine, const QString &problem)
{
    const QString name = program(commandLine);
    return {2, {}, QStringLiteral("%1: %2 (see %1 --help)\n").arg(name, problem)};
}

} // namespace

QString helpText()
{
    QString text = QStringLiteral("Usage: velbo [OPTION]...\n"
                                  "The live departures of one stop, on a board beside the panel.\n"
                                  "A launch while Velbo runs hands its request to the running instance.\n\n");
    for (const Flag &flag : flags) {
        QString left = QLatin1String(flag.name);
        if (*flag.values)
            left += u' ' + QLatin1String(flag.values);
        text += QStringLiteral("  %1 %2\n").arg(left, -34).arg(QLatin1String(flag.help));
    }
    text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("-h, --help"), -34).arg(QStringLiteral("show this help"));
    text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("--version"), -34).arg(QStringLiteral("show the version"));
    return text;
}

std::optional<Early> check(const CommandLine &commandLine)
{
    const QStringList &arguments = commandLine.arguments();
    std::optional<Early> info;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (const Flag *flag = flagNamed(argument)) {
            // Its values are whatever follows, as the flag reads them; a
            // missing value leaves the flag ignored, as before.
            i += flag->valueCount;
            if (flag->optionalValue && i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
                ++i;
            continue;
        }
        if (const std::optional<int> values = qtOptionValues(argument)) {
            i += *values;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            info = info.value_or(Early{0, helpText(), {}});
            continue;
        }
        if (argument == QLatin1String("--version")) {
            const QString version = QStringLiteral("Velbo %1 (%2)\n")
                                        .arg(QLatin1String(AppInfo::shortVersion), QLatin1String(AppInfo::buildNumber));
            info = info.value_or(Early{0, version, {}});
            continue;
        }
        if (argument.startsWith(u'-'))
            return usageError(commandLine, QStringLiteral("unknown option '%1'").arg(argument));
        return usageError(commandLine, QStringLiteral("unexpected argument '%1'").arg(argument));
    }
    return info;
}

} // namespace LaunchOptions
