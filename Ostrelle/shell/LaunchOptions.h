#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the command line asks for, read once through the one table of the
// flags Velbo knows. Everything after the entry point reads these values,
// never the arguments: a value is never taken for a flag, nor a flag for a
// value. Reading ends the run at once for --help, --version and any mistake
// (an unknown option, a stray word, a flag without its value, a value that
// does not parse, an empty path), before anything is read, written or
// connected.
struct LaunchOptions
{
    enum class Appearance { light, dark };

    struct Snapshot
    {
        QString path;
        // The wait before the picture, as given; a number that is no usable
        // wait (negative, not finite) waits the usual time.
        std::optional<double> seconds;

        bool operator==(const Snapshot &) const = default;
    };

    struct Place
    {
        double latitude = 0;
        double longitude = 0;

        bool operator==(const Place &) const = default;
    };

    // Windows and the onboarding.
    bool settings = false;
    bool chooseStop = false;
    bool welcome = false;
    std::optional<int> welcomeStep; // 1-4, clamped into that range
    std::optional<Appearance> welcomeAppearance;

    // Acts once the application runs, or in the instance a launch hands over to.
    bool fullScreen = false;
    bool demo = false;
    bool demoDelay = false;
    bool demoEarly = false;
    bool demoMazacka = false;
    bool demoChristmas = false;
    bool checkUpdates = false;

    // Pictures that end the run. Paths are absolute.
    std::optional<Snapshot> snapshot;
    std::optional<QString> settingsSnapshot;
    std::optional<QString> pickerSnapshot;
    std::optional<QString> welcomeSnapshot;
    std::optional<QString> touchbarSnapshot;

    // The art tools, which run before the application exists.
    std::optional<QString> linkPreview;
    std::optional<QString> linkVideo;
    std::optional<QString> renderPreview;
    std::optional<QString> exportAssets;
    std::optional<QString> boardTest;

    // The data tools.
    bool trainTest = false;
    std::optional<Place> nearby;
    bool dump = false;

    // Test runs.
    bool pollingTest = false;
    bool stopTest = false;
    bool statusItem = false;
    bool speechTest = false;
    bool ravloTest = false;

    // The move offer.
    bool acceptMove = false;
    std::optional<QString> applicationsFolder;

    // The display and the platform named by Qt's own options (-display,
    // -platform); the last one given counts, as for Qt.
    std::optional<QString> display;
    std::optional<QString> platform;

    bool operator==(const LaunchOptions &) const = default;

    // A picture of the board or of a window: no move offer.
    bool isSnapshotRun() const;
    bool wantsArtTool() const;
    bool wantsDataTool() const { return trainTest || nearby || dump; }
    // A run that only takes its picture, prints its lines or walks its
    // test: the user's first run, login item and install identifier stay
    // as they are.
    bool isToolRun() const;
    // Whether Qt's options put this run on another display than the one of
    // its environment (DISPLAY, QT_QPA_PLATFORM): the one reason to run a
    // board apart from the running instance. The same X server counts under
    // any of its local names, a platform's name in any case.
    bool namesAnotherDisplay(const QString &environmentDisplay, const QString &environmentPlatform) const;
    // The first platform a Qt platform text names ("xcb" of
    // "XCB:option;offscreen"), in lower case as Qt matches it.
    static QString platformName(const QString &platform);

    // A run that ends while reading: what it prints on standard output and
    // on standard error, and its status.
    struct Early
    {
        int status = 0;
        QString out;
        QString err;

        bool operator==(const Early &) const = default;
    };

    // The arguments as the process got them, the program at index 0.
    static std::variant<LaunchOptions, Early> read(const QStringList &arguments);

    // The --help text.
    static QString helpText();
};
