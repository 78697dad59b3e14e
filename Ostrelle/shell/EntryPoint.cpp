#include "EntryPoint.h"

#include "AppDelegate.h"
#include "AppIdentity.h"
#include "ArtPreview.h"
#include "CommandLine.h"
#include "CrashClient.h"
#include "CrashReports.h"
#include "DataTools.h"
#include "DepartureStore.h"
#include "DockGeometry.h"
#include "InstallID.h"
#include "OverlayController.h"
#include "Relauncher.h"
#include "SettingsMigration.h"
#include "SingleInstance.h"
#include "VelboAPI.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QDateTime>
#include <QGuiApplication>

#include <cstdio>

#include <malloc.h>

namespace EntryPoint {
namespace {

const QString linkPreviewFlag = QStringLiteral("--link-preview");
const QString linkVideoFlag = QStringLiteral("--link-video");
const QString renderPreviewFlag = QStringLiteral("--render-preview");
const QString exportAssetsFlag = QStringLiteral("--export-assets");
const QString boardTestFlag = QStringLiteral("--board-test");

DataTools::Services dataToolServices(AppDelegate &delegate, const VelboAPI::Setup &api, bool demoChristmas)
{
    DataTools::Services services;
    services.client = DepartureStore::Client::live(api);
    services.makeStore = [api, demoChristmas] {
        DepartureStore::Services store;
        store.client = DepartureStore::Client::live(api);
        store.demoChristmas = demoChristmas;
        return std::make_unique<DepartureStore>(std::move(store));
    };
    services.dockGeometry = [&delegate] { return DockGeometry::current(delegate.desktop(), delegate.dockProbe()); };
    services.printLine = [](const QString &line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    services.finish = [] { QCoreApplication::exit(0); };
    return services;
}

// Takes the application's name on the session bus, or hands this launch to
// the instance that holds it. Null when this process must end (handed over)
// is told through `handedOver`; a process that runs alone gets no instance.
std::unique_ptr<SingleInstance> claimInstance(const CommandLine &commandLine, bool &handedOver)
{
    handedOver = false;
    const std::optional<QStringList> request = SingleInstance::handOverRequest(commandLine);
    if (!request)
        return nullptr;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = AppIdentity::busName();
    auto instance = std::make_unique<SingleInstance>(bus, name);
    switch (instance->claim()) {
    case SingleInstance::Claim::owned:
        return instance;
    case SingleInstance::Claim::noBus:
        return nullptr;
    case SingleInstance::Claim::taken:
        break;
    }
    if (SingleInstance::ask(bus, name, *request)) {
        handedOver = true;
        return nullptr;
    }
    // The holder did not answer: it may have just ended, so try once more;
    // else this process runs alone.
    return instance->claim() == SingleInstance::Claim::owned ? std::move(instance) : nullptr;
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

bool wantsArtTool(const CommandLine &commandLine)
{
    return commandLine.pathAfter(linkPreviewFlag).has_value() || commandLine.pathAfter(linkVideoFlag).has_value()
        || commandLine.pathAfter(renderPreviewFlag).has_value() || commandLine.pathAfter(exportAssetsFlag).has_value()
        || commandLine.pathAfter(boardTestFlag).has_value();
}

std::optional<int> runArtTool(const CommandLine &commandLine)
{
    // In the order the tools are looked for; the first one present runs alone.
    if (const auto path = commandLine.pathAfter(linkPreviewFlag)) {
        ArtPreview::linkPreview(*path, 170, true);
        return 0;
    }
    if (const auto path = commandLine.pathAfter(linkVideoFlag))
        return ArtPreview::linkVideo(*path) ? 0 : 1;
    if (const auto directory = commandLine.pathAfter(renderPreviewFlag)) {
        ArtPreview::render(*directory);
        return 0;
    }
    if (const auto directory = commandLine.pathAfter(exportAssetsFlag)) {
        ArtPreview::exportAssets(*directory);
        return 0;
    }
    if (const auto path = commandLine.pathAfter(boardTestFlag)) {
        ArtPreview::boardTest(*path);
        return 0;
    }
    return std::nullopt;
}

int main(int argc, char **argv)
{
    // Every thread that allocates gets a heap arena of its own (up to eight
    // per core), and each keeps what its thread freed: the picture workers,
    // the dock probe and the libraries' threads would hold megabytes the
    // idle board never uses again. Two arenas are plenty for a handful of
    // threads that rarely allocate at once.
    mallopt(M_ARENA_MAX, 2);
    const CommandLine commandLine = CommandLine::fromArgv(argc, argv);

    if (wantsArtTool(commandLine)) {
        // Tools draw into memory and files only: they must run on a machine
        // without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runArtTool(commandLine).value_or(0);
    }

    QApplication app(argc, argv);
    AppIdentity::setUpApplication();
    const auto drainPool = qScopeGuard(drainWorkers);
    // The board is a tool window; closing windows never ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    // The data tools wait for the event loop; the application starts meanwhile.
    const DataTools::Queue queue = DataTools::Queue::from(commandLine);

    bool handedOver = false;
    const std::unique_ptr<SingleInstance> instance = claimInstance(commandLine, handedOver);
    if (handedOver)
        return 0;
    // A relaunch gives the name to the new process before starting it.
    Relauncher::HandOver handOver;
    if (instance)
        handOver = {[&instance] { instance->release(); }, [&instance] { instance->claim(); }};

    SettingsMigration::run();

    // Crash reports of a packaged build, and their test message.
    const std::unique_ptr<CrashClient> crashReports = CrashReports::start();
    if (commandLine.has(QStringLiteral("--ravlo-test"))) {
        CrashReports::sendTestReport(crashReports.get());
        return 0;
    }

    // The project's icons: installed beside the executable, or in the source
    // tree for a bare build.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << AppIdentity::iconDirectory());

    // Every service request of this run goes through one manager, which
    // outlives the delegate and the tools; each carries the install identifier.
    QNetworkAccessManager network;
    VelboAPI::Setup api;
    api.network = &network;
    api.installID = [] { return UsageCount::installID(); };

    AppDelegate::Options options;
    options.queryToolQueued = queue.any();
    options.api = api;
    options.relauncher = Relauncher::system(std::move(handOver));
    // The location service asks the user by the launcher entry's name.
    options.desktopEntryId = AppIdentity::desktopEntryId();
    AppDelegate delegate(commandLine, std::move(options));
    if (instance)
        delegate.serve(*instance);
    DataTools tools(dataToolServices(delegate, api, commandLine.has(QStringLiteral("--demo-christmas"))));
    tools.enqueue(queue);
    delegate.overlay().afterFirstPaint(warmUpTls);
    delegate.applicationDidFinishLaunching();
    const int status = QApplication::exec();
    // Before the board and the store go, as nothing drawing may outlive them.
    drainWorkers();
    return status;
}

} // namespace EntryPoint
