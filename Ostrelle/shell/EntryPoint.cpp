#include "EntryPoint.h"

#include "AppDelegate.h"
#include "ArtPreview.h"
#include "CommandLine.h"
#include "DataTools.h"
#include "DepartureStore.h"
#include "DockGeometry.h"
#include "SettingsMigration.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>

#include <cstdio>

namespace EntryPoint {
namespace {

const QString linkPreviewFlag = QStringLiteral("--link-preview");
const QString linkVideoFlag = QStringLiteral("--link-video");
const QString renderPreviewFlag = QStringLiteral("--render-preview");
const QString exportAssetsFlag = QStringLiteral("--export-assets");
const QString boardTestFlag = QStringLiteral("--board-test");

DataTools::Services dataToolServices(AppDelegate &delegate)
{
    DataTools::Services services;
    services.client = DepartureStore::Client::live();
    services.makeStore = [] { return std::make_unique<DepartureStore>(); };
    services.dockGeometry = [&delegate] { return DockGeometry::current(delegate.desktop(), delegate.dockProbe()); };
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    services.printLine = [](const QString &line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    services.finish = [] { QCoreApplication::exit(0); };
    return services;
}

} // namespace

bool wantsArtTool(const CommandLine &commandLine)
{
    return commandLine.pathAfter(linkPreviewFlag).has_value() || commandLine.pathAfter(linkVideoFlag).has_value()
        || commandLine.pathAfter(renderPreviewFlag).has_value() || commandLine.pathAfter(exportAssetsFlag).has_value()
        || commandLine.pathAfter(boardTestFlag).has_value();
}

bool runArtTool(const CommandLine &commandLine)
{
    // In the order the tools are looked for; the first one present runs alone.
    if (const auto path = commandLine.pathAfter(linkPreviewFlag)) {
        ArtPreview::linkPreview(*path, 170, true);
        return true;
    }
    if (const auto path = commandLine.pathAfter(linkVideoFlag)) {
        ArtPreview::linkVideo(*path);
        return true;
    }
    if (const auto directory = commandLine.pathAfter(renderPreviewFlag)) {
        ArtPreview::render(*directory);
        return true;
    }
    if (const auto directory = commandLine.pathAfter(exportAssetsFlag)) {
        ArtPreview::exportAssets(*directory);
        return true;
    }
    if (const auto path = commandLine.pathAfter(boardTestFlag)) {
        ArtPreview::boardTest(*path);
        return true;
    }
    return false;
}

int main(int argc, char **argv)
{
    const CommandLine commandLine = CommandLine::fromArgv(argc, argv);

    if (wantsArtTool(commandLine)) {
        // Tools draw into memory and files only: they must run on a machine
        // without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        runArtTool(commandLine);
        return 0;
    }

    QApplication app(argc, argv);
    // The board is a tool window; closing windows never ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    // The data tools wait for the event loop; the application starts meanwhile.
    const DataTools::Queue queue = DataTools::Queue::from(commandLine);

    SettingsMigration::run();

    AppDelegate delegate(commandLine, {queue.any()});
    DataTools tools(dataToolServices(delegate));
    tools.enqueue(queue);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

} // namespace EntryPoint
