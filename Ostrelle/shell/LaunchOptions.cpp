#include "LaunchOptions.h"

#include "AppInfo.h"
#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <unistd.h>

namespace {

// How a flag's values read.
enum class Kind {
    none,
    path,       // one path, not empty; made absolute against the current folder
    step,       // one whole number, clamped into 1-4
    appearance, // one word: "dark" or "light"
    place,      // two finite decimal numbers, latitude first
    snapshot,   // a path, then optional seconds: taken when the next argument reads as a number
};

struct Flag
{
    const char *name;
    // The values read after it, as named in the help ("FILE", "N" …).
    const char *values;
    Kind kind;
    const char *help;
    bool LaunchOptions::*on = nullptr;
    std::optional<QString> LaunchOptions::*path = nullptr;
};

using O = LaunchOptions;

// Every flag the entry point, the delegate and the windows read.
constexpr std::array flags{
    Flag{"--settings", "", Kind::none, "open the settings", &O::settings},
    Flag{"--choose-stop", "", Kind::none, "open the stop picker", &O::chooseStop},
    Flag{"--welcome", "", Kind::none, "show the welcome window again", &O::welcome},
    Flag{"--welcome-step", "N", Kind::step, "start the welcome window at step N (1-4)"},
    Flag{"--welcome-appearance", "dark|light", Kind::appearance, "show the welcome window dark or light"},
    Flag{"--full-screen", "", Kind::none, "enter the full-screen board", &O::fullScreen},
    Flag{"--demo", "", Kind::none, "send a test tram", &O::demo},
    Flag{"--demo-delay", "", Kind::none, "send a test tram that is sent back delayed", &O::demoDelay},
    Flag{"--demo-early", "", Kind::none, "send three early vehicles", &O::demoEarly},
    Flag{"--demo-mazacka", "", Kind::none, "send the works tram", &O::demoMazacka},
    Flag{"--demo-christmas", "", Kind::none, "send decorated vehicles", &O::demoChristmas},
    Flag{"--check-updates", "", Kind::none, "check for updates", &O::checkUpdates},
    Flag{"--snapshot", "FILE [SECONDS]", Kind::snapshot, "save a picture of the board after SECONDS (5) and quit"},
    Flag{"--settings-snapshot", "FILE", Kind::path, "save a picture of the settings and quit", nullptr,
         &O::settingsSnapshot},
    Flag{"--picker-snapshot", "FILE", Kind::path, "save a picture of the stop picker and quit", nullptr,
         &O::pickerSnapshot},
    Flag{"--welcome-snapshot", "FILE", Kind::path, "save a picture of the welcome window and quit", nullptr,
         &O::welcomeSnapshot},
    Flag{"--touchbar-snapshot", "FILE", Kind::path, "save a picture of the touch bar's controls and quit", nullptr,
         &O::touchbarSnapshot},
    Flag{"--board-test", "FILE", Kind::path, "draw four sample boards", nullptr, &O::boardTest},
    Flag{"--link-preview", "FILE", Kind::path, "draw the link preview picture", nullptr, &O::linkPreview},
    Flag{"--link-video", "FILE", Kind::path, "make the link video (H.264 in MP4)", nullptr, &O::linkVideo},
    Flag{"--render-preview", "FOLDER", Kind::path, "draw the vehicle gallery", nullptr, &O::renderPreview},
    Flag{"--export-assets", "FOLDER", Kind::path, "export every vehicle's door frames", nullptr, &O::exportAssets},
    Flag{"--dump", "", Kind::none, "print the live board and the panel's geometry", &O::dump},
    Flag{"--nearby", "LAT LON", Kind::place, "print the platforms near a place"},
    Flag{"--train-test", "", Kind::none, "print the train-family check", &O::trainTest},
    Flag{"--polling-test", "", Kind::none, "walk the activity states for a minute, printing STEP lines",
         &O::pollingTest},
    Flag{"--stop-test", "", Kind::none, "switch stops, printing STEP lines", &O::stopTest},
    Flag{"--status-item", "", Kind::none, "print where the tray item is", &O::statusItem},
    Flag{"--speech-test", "", Kind::none, "print the spoken board", &O::speechTest},
    Flag{"--accept-move", "", Kind::none, "accept the offer to move after two seconds", &O::acceptMove},
    Flag{"--applications-folder", "DIR", Kind::path, "where an accepted move goes", nullptr, &O::applicationsFolder},
    Flag{"--ravlo-test", "", Kind::none, "send a test crash report", &O::ravloTest},
};

// Options QApplication and its X11 platform take for themselves, with the
// number of values each reads. Qt also takes each with two dashes
// (--platform), and -style and -stylesheet with the value glued on
// (-style=fusion); -qmljsdebugger only so.
struct QtOption
{
    const char *name;
    int values;
    bool glued = false;
    std::optional<QString> LaunchOptions::*recorded = nullptr;
};

const std::array qtOptions{
    QtOption{"-platform", 1, false, &O::platform},
    QtOption{"-display", 1, false, &O::display},
    QtOption{"-platformpluginpath", 1},
    QtOption{"-platformtheme", 1},
    QtOption{"-plugin", 1},
    QtOption{"-name", 1},
    QtOption{"-style", 1, true},
    QtOption{"-stylesheet", 1, true},
    QtOption{"-session", 1},
    QtOption{"-qwindowgeometry", 1},
    QtOption{"-qwindowtitle", 1},
    QtOption{"-qwindowicon", 1},
    QtOption{"-geometry", 1},
    QtOption{"-title", 1},
    QtOption{"-icon", 1},
    QtOption{"-visual", 1},
    QtOption{"-qmljsdebugger", 0, true},
    QtOption{"-reverse", 0},
    QtOption{"-nograb", 0},
    QtOption{"-dograb", 0},
    QtOption{"-sync", 0},
};

const Flag *flagNamed(const QString &name)
{
    const auto found = std::find_if(flags.begin(), flags.end(),
                                    [&name](const Flag &flag) { return name == QLatin1String(flag.name); });
    return found == flags.end() ? nullptr : &*found;
}

// An argument's name and the value glued on after "=", if any; only an
// option spelled with two dashes takes one (QCommandLineParser's form).
std::pair<QString, std::optional<QString>> splitGlued(const QString &argument)
{
    const qsizetype equals = argument.indexOf(u'=');
    if (!argument.startsWith(QLatin1String("--")) || equals < 3)
        return {argument, std::nullopt};
    return {argument.left(equals), argument.mid(equals + 1)};
}

// Qt's option spelled by `argument` (one dash of two dropped, as Qt does),
// and the value glued on where Qt reads one.
std::optional<std::pair<const QtOption *, std::optional<QString>>> qtOptionOf(const QString &argument)
{
    QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
    std::optional<QString> glued;
    if (const qsizetype equals = name.indexOf(u'='); equals > 1) {
        glued = name.mid(equals + 1);
        name.truncate(equals);
    }
    for (const QtOption &option : qtOptions) {
        if (name != QLatin1String(option.name))
            continue;
        if (glued ? !option.glued : option.glued && option.values == 0)
            return std::nullopt;
        return std::pair(&option, glued);
    }
    return std::nullopt;
}

int valueCount(Kind kind)
{
    switch (kind) {
    case Kind::none:
        return 0;
    case Kind::place:
        return 2;
    case Kind::path:
    case Kind::step:
    case Kind::appearance:
    case Kind::snapshot:
        break;
    }
    return 1;
}

// An argument that is an option of its own, never a value: a value such as
// "--welcome-snapshot" after --welcome-step is the flag it spells.
bool isOption(const QString &argument)
{
    return argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-h")
        || qtOptionOf(argument).has_value();
}

// An argument as the usage line shows it: in single quotes, or escaped in
// double quotes when it holds a line break or another control character.
QString quoted(const QString &text)
{
    const QString shown = SafeFile::shown(text);
    return shown == text ? u'\'' + text + u'\'' : shown;
}

QString program(const QStringList &arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("velbo") : SafeFile::shown(name);
}

LaunchOptions::Early usageError(const QStringList &arguments, const QString &problem)
{
    const QString name = program(arguments);
    return {2, {}, QStringLiteral("%1: %2 (see %1 --help)\n").arg(name, problem)};
}

// The current folder in its bytes: a path made absolute against it keeps
// them, as the path's own do (Qt's currentPath() would not).
QDir currentFolder()
{
    QByteArray folder(4096, '\0');
    if (::getcwd(folder.data(), size_t(folder.size())) == nullptr)
        return QDir::current();
    folder.truncate(qsizetype(std::strlen(folder.constData())));
    return QDir(SafeFile::decodeName(folder));
}

std::optional<double> finiteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads a flag's values into `options` (only its first occurrence counts,
// but a later one is read all the same: a mistake in it is a mistake);
// the problem when they do not read.
std::optional<QString> take(const Flag &flag, const QStringList &values, LaunchOptions &options)
{
    const QString name = QLatin1String(flag.name);
    switch (flag.kind) {
    case Kind::none:
        options.*flag.on = true;
        return std::nullopt;
    case Kind::path:
    case Kind::snapshot: {
        if (values.first().isEmpty())
            return QStringLiteral("%1 needs a path that is not empty").arg(name);
        const QString path = currentFolder().absoluteFilePath(values.first());
        if (flag.kind == Kind::snapshot) {
            if (!options.snapshot)
                options.snapshot = LaunchOptions::Snapshot{path, std::nullopt};
        } else if (!(options.*flag.path)) {
            options.*flag.path = path;
        }
        return std::nullopt;
    }
    case Kind::step: {
        bool ok = false;
        const int step = values.first().toInt(&ok, 10);
        if (!ok)
            return QStringLiteral("%1 is no step number for %2").arg(quoted(values.first()), name);
        if (!options.welcomeStep)
            options.welcomeStep = std::clamp(step, 1, 4);
        return std::nullopt;
    }
    case Kind::appearance: {
        // The same two words the running instance takes over the bus.
        const QString &look = values.first();
        if (look != u"dark" && look != u"light")
            return QStringLiteral("%1 is no look for %2 (dark or light)").arg(quoted(look), name);
        if (!options.welcomeAppearance)
            options.welcomeAppearance =
                look == u"dark" ? LaunchOptions::Appearance::dark : LaunchOptions::Appearance::light;
        return std::nullopt;
    }
    case Kind::place: {
        const std::optional<double> latitude = finiteNumber(values.at(0));
        const std::optional<double> longitude = finiteNumber(values.at(1));
        if (!latitude || !longitude)
            return QStringLiteral("%1 is no finite number for %2")
                .arg(quoted(latitude ? values.at(1) : values.at(0)), name);
        if (!options.nearby)
            options.nearby = LaunchOptions::Place{*latitude, *longitude};
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

bool LaunchOptions::isSnapshotRun() const
{
    return snapshot || settingsSnapshot || pickerSnapshot || welcomeSnapshot || touchbarSnapshot;
}

bool LaunchOptions::wantsArtTool() const
{
    return linkPreview || linkVideo || renderPreview || exportAssets || boardTest;
}

bool LaunchOptions::isToolRun() const
{
    return wantsArtTool() || wantsDataTool() || isSnapshotRun() || pollingTest || stopTest || statusItem || speechTest
        || ravloTest;
}

namespace {

// The X server a display name reaches, without its screen: ":0", ":0.1",
// "unix:0" and "unix/:0" all reach server 0 by its local socket. A host
// (localhost:0 goes over TCP) is kept as written: whether it reaches the
// same server only that server could tell, so it counts as another one.
QString serverOf(const QString &name)
{
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon < 0)
        return name;
    QString host = name.left(colon);
    if (host.startsWith(QLatin1String("unix/")))
        host.remove(0, 5);
    if (host == u"unix")
        host.clear();
    const QString number = name.mid(colon + 1).section(u'.', 0, 0);
    bool isNumber = false;
    const uint display = number.toUInt(&isNumber, 10);
    return host + u':' + (isNumber ? QString::number(display) : number);
}

} // namespace

QString LaunchOptions::platformName(const QString &platform)
{
    return platform.section(u';', 0, 0).section(u':', 0, 0).trimmed().toLower();
}

bool LaunchOptions::namesAnotherDisplay(const QString &environmentDisplay, const QString &environmentPlatform) const
{
    if (platform) {
        // The environment's own runs take X11 unless it names a platform
        // that opens no display.
        QString current = platformName(environmentPlatform);
        if (current.isEmpty() || current.startsWith(QLatin1String("wayland")))
            current = QStringLiteral("xcb");
        if (platformName(*platform) != current)
            return true;
    }
    // Without DISPLAY (a shell over SSH) the display named is the one of
    // this launch's session, as DISPLAY would be.
    return display && !environmentDisplay.isEmpty() && serverOf(*display) != serverOf(environmentDisplay);
}

QString LaunchOptions::helpText()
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

std::variant<LaunchOptions, LaunchOptions::Early> LaunchOptions::read(const QStringList &arguments)
{
    LaunchOptions options;
    std::optional<Early> info;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The end of the options: what follows would be words of their own,
        // and Velbo takes none.
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                return usageError(arguments, QStringLiteral("unexpected argument %1").arg(quoted(arguments[i + 1])));
            break;
        }
        const auto [name, glued] = splitGlued(argument);
        if (const Flag *flag = flagNamed(name)) {
            const int count = valueCount(flag->kind);
            if (glued && count == 0)
                return usageError(arguments, QStringLiteral("%1 takes no value").arg(name));
            QStringList values;
            if (glued)
                values.append(*glued);
            for (int k = 1; values.size() < count; ++k) {
                if (i + k >= arguments.size() || isOption(arguments[i + k]))
                    return usageError(arguments, QStringLiteral("%1 needs %2").arg(name, QLatin1String(flag->values)));
                values.append(arguments[i + k]);
            }
            const bool firstSnapshot = flag->kind == Kind::snapshot && !options.snapshot;
            if (const std::optional<QString> problem = take(*flag, values, options))
                return usageError(arguments, *problem);
            i += count - (glued ? 1 : 0);
            // The seconds are a number or not there: anything else goes on
            // as an argument of its own (-platform stays Qt's).
            if (flag->kind == Kind::snapshot && i + 1 < arguments.size()) {
                bool isNumber = false;
                const double seconds = arguments[i + 1].toDouble(&isNumber);
                if (isNumber) {
                    if (!std::isfinite(seconds) || seconds < 0)
                        return usageError(
                            arguments,
                            QStringLiteral("%1 is no number of seconds for %2").arg(quoted(arguments[i + 1]), name));
                    if (firstSnapshot)
                        options.snapshot->seconds = seconds;
                    ++i;
                }
            }
            continue;
        }
        if (const auto qt = qtOptionOf(argument)) {
            const auto &[option, value] = *qt;
            // Qt would take the next option for the value (-platform --help
            // names a platform "--help"), or drop an option given last.
            const bool lacksValue = value ? value->isEmpty()
                                          : option->values > 0
                    && (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() || isOption(arguments[i + 1]));
            if (lacksValue)
                return usageError(arguments, QStringLiteral("%1 needs a value").arg(argument.section(u'=', 0, 0)));
            if (!value)
                i += option->values;
            if (option->recorded)
                options.*option->recorded = arguments[i];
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
            return usageError(arguments, QStringLiteral("unknown option %1").arg(quoted(argument)));
        return usageError(arguments, QStringLiteral("unexpected argument %1").arg(quoted(argument)));
    }
    if (info)
        return *info;
    return options;
}
