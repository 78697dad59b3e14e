#include "EntryPoint.h"

#include "AppDelegate.h"
#include "AppIdentity.h"
#include "ArtPreview.h"
#include "CommandLine.h"
#include "ReleaseUpdater.h"
#include "RunModes.h"
#include "CrashClient.h"
#include "CrashReports.h"
#include "DataTools.h"
#include "DepartureStore.h"
#include "DockGeometry.h"
#include "DesktopInfo.h"
#include "DockProbe.h"
#include "InstallID.h"
#include "LaunchOptions.h"
#include "MenuLook.h"
#include "OverlayController.h"
#include "QtTranslations.h"
#include "Relauncher.h"
#include "SafeFile.h"
#include "SettingsMigration.h"
#include "SingleInstance.h"
#include "UpdateLeftovers.h"
#include "VelboAPI.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <malloc.h>

namespace EntryPoint {
namespace {

// How this launch meets the application's name on the session bus.
enum class Meeting {
    alone,      // no bus, or a run of its own with no instance about
    owner,      // it took the name
    handedOver, // the instance that holds it took the request
    beside,     // a run of its own while an instance holds the name
    blocked,    // the holder neither answers nor lets the name go
};

// Takes the application's name on the session bus, or hands this launch to
// the instance that holds it. A run of its own (snapshots, the scripted
// tests) only looks whether an instance holds the name; a board on another
// display than the instance's runs apart, without the name, which stays
// with the board of the user's own display.
std::unique_ptr<SingleInstance> claimInstance(const LaunchOptions &launch, bool onAnotherDisplay,
                                              const QVariantMap &platformData, Meeting &meeting)
{
    meeting = Meeting::alone;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = AppIdentity::busName();
    const std::optional<SingleInstance::Request> request = SingleInstance::handOverRequest(launch, platformData);
    if (!request) {
        if (SingleInstance::isOwned(bus, name))
            meeting = Meeting::beside;
        return nullptr;
    }
    if (onAnotherDisplay)
        return nullptr;
    auto instance = std::make_unique<SingleInstance>(bus, name);
    // An instance that is quitting holds the name until its windows are
    // gone and answers nothing meanwhile: wait for it, a few seconds at most,
    // rather than run a second board beside it.
    const QDeadlineTimer deadline(std::chrono::seconds(8));
    for (;;) {
        switch (instance->claim()) {
        case SingleInstance::Claim::owned:
            meeting = Meeting::owner;
            return instance;
        case SingleInstance::Claim::noBus:
            return nullptr;
        case SingleInstance::Claim::taken:
            break;
        }
        if (SingleInstance::ask(bus, name, *request, int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            meeting = Meeting::handedOver;
            return nullptr;
        }
        if (deadline.hasExpired()) {
            meeting = Meeting::blocked;
            return nullptr;
        }
        QThread::msleep(100);
    }
}

// The data tools print and end: no board, tray or bus name of their own,
// only the desktop's geometry for the dump, where there is a display.
int runDataTools(const DataTools::Queue &queue, const VelboAPI::Setup &api, bool demoChristmas, bool hasDisplay)
{
    const std::unique_ptr<DesktopInfo> desktop = hasDisplay ? DesktopInfo::createNative() : nullptr;
    const std::unique_ptr<DockProbe> probe =
        hasDisplay ? std::make_unique<DockProbe>(DesktopInfo::createNative(true)) : nullptr;
    DataTools::Services services;
    services.client = DepartureStore::Client::live(api);
    services.makeStore = [api, demoChristmas] {
        DepartureStore::Services store;
        store.client = DepartureStore::Client::live(api);
        store.demoChristmas = demoChristmas;
        return std::make_unique<DepartureStore>(std::move(store));
    };
    services.dockGeometry = [&desktop, &probe]() -> std::optional<DockGeometry> {
        if (!desktop)
            return std::nullopt;
        return DockGeometry::current(*desktop, *probe);
    };
    services.printLine = [](const QString &line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    services.finish = [] { QCoreApplication::exit(0); };
    DataTools tools(std::move(services));
    tools.enqueue(queue);
    return QApplication::exec();
}

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Where this run shows itself. The board, its input shape and its stacking
// are X11's: an X display (XWayland in a Wayland session) is taken whenever
// one answers, whatever the session type or QT_QPA_PLATFORM would have Qt
// pick. A -platform of the command line is obeyed, and so is a platform of
// the environment that opens no display at all (offscreen, minimal: tests
// and scripted pictures); a Wayland one is not.
struct Platform
{
    // Qt's option to add to the arguments, when the run must be told.
    QByteArray forced;
    bool hasDisplay = true;
};

Platform choosePlatform(const LaunchOptions &launch)
{
    const auto xAnswers = [&launch] {
        return DesktopInfo::displayAnswers(launch.display.value_or(QString()).toLocal8Bit());
    };
    if (launch.platform)
        return {{}, LaunchOptions::platformName(*launch.platform) != u"xcb" || xAnswers()};
    const QString asked = LaunchOptions::platformName(qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!asked.isEmpty() && asked != u"xcb" && !asked.startsWith(u"wayland"))
        return {{}, true};
    if (!xAnswers())
        return {{}, false};
    return {asked == u"xcb" ? QByteArray() : QByteArrayLiteral("xcb"), true};
}

// The one line a run that needs a display says without one.
QString noDisplayLine(const LaunchOptions &launch)
{
    const QString display = launch.display.value_or(qEnvironmentVariable("DISPLAY"));
    if (display.isEmpty()) {
        // A Wayland session whose compositor runs no XWayland, or a shell
        // that has the one but not the other.
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            return QStringLiteral("velbo: this needs an X display (XWayland), and DISPLAY is not set\n");
        return QStringLiteral("velbo: this needs an X display, and DISPLAY is not set\n");
    }
    return QStringLiteral("velbo: this needs an X display, and %1 does not answer\n").arg(SafeFile::shown(display));
}

// The first service request loads and sets up the TLS library and reads the
// system's certificates; a worker does that once the board's first frame is
// painted, so that neither the frame nor the request waits for it on the
// main thread.
void warmUpTls()
{
#if QT_CONFIG(ssl)
    QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); });
#endif
}

// Pictures still being drawn on the pool's workers would touch fonts after
// the application is gone (a fatal error): drop what has not started and let
// the rest finish.
void drainWorkers()
{
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

std::optional<int> runArtTool(const LaunchOptions &launch)
{
    // In the order the tools are looked for; the first one present runs alone.
    const auto status = [](bool written) { return written ? 0 : 1; };
    if (launch.linkPreview)
        return status(ArtPreview::linkPreview(*launch.linkPreview, 170, true));
    if (launch.linkVideo)
        return status(ArtPreview::linkVideo(*launch.linkVideo));
    if (launch.renderPreview)
        return status(ArtPreview::render(*launch.renderPreview));
    if (launch.exportAssets)
        return status(ArtPreview::exportAssets(*launch.exportAssets));
    if (launch.boardTest)
        return status(ArtPreview::boardTest(*launch.boardTest));
    return std::nullopt;
}

DataTools::Queue dataTools(const LaunchOptions &launch)
{
    DataTools::Queue queue;
    queue.trainTest = launch.trainTest;
    if (launch.nearby)
        queue.nearby = std::pair(launch.nearby->latitude, launch.nearby->longitude);
    queue.dump = launch.dump;
    return queue;
}

int main(int argc, char **argv)
{
    // Every thread that allocates gets a heap arena of its own (up to eight
    // per core), and each keeps what its thread freed: the picture workers,
    // the dock probe and the libraries' threads would hold megabytes the
    // idle board never uses again. Two arenas are plenty for a handful of
    // threads that rarely allocate at once.
    mallopt(M_ARENA_MAX, 2);
    // The arguments are read here, once. Help, the version and a mistake
    // end here, before anything is read, written or connected.
    const std::variant<LaunchOptions, LaunchOptions::Early> reading =
        LaunchOptions::read(CommandLine::fromArgv(argc, argv));
    if (const auto *early = std::get_if<LaunchOptions::Early>(&reading)) {
        print(stdout, early->out);
        print(stderr, early->err);
        return early->status;
    }
    const LaunchOptions &launch = std::get<LaunchOptions>(reading);
    // The application object takes the startup id out of the environment
    // for its own windows; a launch handed over passes it on instead.
    const QVariantMap platformData = SingleInstance::launchPlatformData();

    if (launch.wantsArtTool()) {
        // Tools draw into memory and files only: they must run on a machine
        // without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runArtTool(launch).value_or(0);
    }

    // Without a display (a shell over SSH) the runs that need no window, the
    // data tools and the update check's answer, go on offscreen; any other
    // hands over to the running instance or says that it needs one. Qt's
    // own options stay out of such a run: -platform would override.
    const Platform platform = choosePlatform(launch);
    const bool hasDisplay = platform.hasDisplay;
    // Whether Qt's options put this launch on another display than the
    // running instance's, read before the environment follows them.
    const bool onAnotherDisplay =
        launch.namesAnotherDisplay(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("QT_QPA_PLATFORM"));
    // A -display of the command line is the display of the whole run: the
    // desktop's own connections and the processes it starts open DISPLAY.
    if (launch.display && hasDisplay)
        qputenv("DISPLAY", launch.display->toLocal8Bit());
    std::vector<char *> qtArguments(argv, argv + argc);
    QByteArray platformOption = QByteArrayLiteral("-platform");
    QByteArray forced = platform.forced;
    if (!hasDisplay) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtArguments.resize(1);
    } else if (!forced.isEmpty()) {
        // An option of this run alone: a program it starts (a browser, a
        // relaunch) chooses its own platform from the environment.
        qtArguments.push_back(platformOption.data());
        qtArguments.push_back(forced.data());
    }
    int qtArgc = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication app(qtArgc, qtArguments.data());
    // Before anything reads the settings: the language, fixed for the run at
    // its first use, among them.
    SettingsMigration::run();
    // Crash reports of a packaged build, and their test message: from here
    // on a crash is recorded.
    const std::unique_ptr<CrashClient> crashReports = CrashReports::start();
    if (launch.ravloTest) {
        CrashReports::sendTestReport(crashReports.get());
        return 0;
    }
    QtTranslations::install(app);
    // A build without an update feed answers at once: neither a first start
    // (the onboarding, the login item) nor a running instance, which would
    // say it to nobody, comes in between.
    if (launch.checkUpdates && !ReleaseUpdater::fromBuild(nullptr)) {
        print(stdout, RunModes::noUpdateFeed() + u'\n');
        return 0;
    }

    AppIdentity::setUpApplication();
    const auto drainPool = qScopeGuard(drainWorkers);
    // The board is a tool window; closing windows never ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    // The data tools wait for the event loop; they run on their own.
    const DataTools::Queue queue = dataTools(launch);

    if (!hasDisplay && !queue.any()) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const std::optional<SingleInstance::Request> request = SingleInstance::handOverRequest(launch, platformData);
        if (request && SingleInstance::isOwned(bus, AppIdentity::busName())
            && SingleInstance::ask(bus, AppIdentity::busName(), *request))
            return 0;
        print(stderr, noDisplayLine(launch));
        return 1;
    }

    Meeting meeting = Meeting::alone;
    const std::unique_ptr<SingleInstance> instance =
        queue.any() ? nullptr : claimInstance(launch, onAnotherDisplay, platformData, meeting);
    if (meeting == Meeting::handedOver)
        return 0;
    if (meeting == Meeting::blocked) {
        print(stderr, QStringLiteral("velbo: another Velbo runs and does not answer\n"));
        return 1;
    }
    // The tray item it reports on would be a second one beside the running
    // instance's.
    if (meeting == Meeting::beside && launch.statusItem) {
        print(stderr, QStringLiteral("velbo: Velbo already runs; --status-item needs a tray item of its own\n"));
        return 1;
    }
    // A relaunch gives the name to the new process before starting it.
    Relauncher::HandOver handOver;
    if (instance)
        handOver = {[&instance] { instance->release(); }, [&instance] { instance->claim(); }};
    // What an update killed halfway left. Only the instance that holds the
    // name clears it: a launch handed over or run beside it must not touch
    // that instance's update; one of another session holds its files locked.
    if (instance)
        UpdateLeftovers::clearAtStart();

    // The project's icons: installed beside the executable, or in the source
    // tree for a bare build.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << AppIdentity::iconDirectory());
    // The menus Qt pops up from the windows (a text field's own) in their look.
    MenuLook::followWindows(app);

    // Every service request of this run goes through one manager, which
    // outlives the delegate and the tools; each carries the install identifier.
    QNetworkAccessManager network;
    VelboAPI::Setup api;
    api.network = &network;
    // A tool run leaves the settings as they are, the identifier among them.
    api.installID = launch.isToolRun() ? UsageCount::installIDUnsaved : UsageCount::installID;
    if (queue.any())
        return runDataTools(queue, api, launch.demoChristmas, hasDisplay);

    AppDelegate::Options options;
    options.api = api;
    options.relauncher = Relauncher::system(std::move(handOver));
    // Beside a running instance a run of its own is a tool run: its pictures
    // and lines, without a second board, tray item or hot key.
    options.toolRun = meeting == Meeting::beside;
    // The location service asks the user by the launcher entry's name.
    options.desktopEntryId = AppIdentity::desktopEntryId();
    AppDelegate delegate(launch, std::move(options));
    if (instance)
        delegate.serve(*instance);
    delegate.overlay().afterFirstPaint(warmUpTls);
    // Earlier runs' crash reports go once the board is up.
    delegate.overlay().afterFirstPaint([&crashReports] { CrashReports::sendQueue(crashReports.get()); });
    delegate.applicationDidFinishLaunching();
    const int status = QApplication::exec();
    // Before the board and the store go, as nothing drawing may outlive them.
    drainWorkers();
    return status;
}

} // namespace EntryPoint
