#include "EntryPoint.h"

#include "ArtPreview.h"
#include "CommandLine.h"

#include <QGuiApplication>
#include <QTextStream>

namespace EntryPoint {
namespace {

const QString renderPreviewFlag = QStringLiteral("--render-preview");
const QString exportAssetsFlag = QStringLiteral("--export-assets");
const QString boardTestFlag = QStringLiteral("--board-test");

} // namespace

bool wantsArtTool(const CommandLine &commandLine)
{
    return commandLine.pathAfter(renderPreviewFlag).has_value() || commandLine.pathAfter(exportAssetsFlag).has_value()
        || commandLine.pathAfter(boardTestFlag).has_value();
}

bool runArtTool(const CommandLine &commandLine)
{
    // In the order the tools are looked for; the first one present runs alone.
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

    QTextStream(stderr) << "velbo: the departure board itself is not part of this build yet; "
                           "try --board-test PATH\n";
    return 0;
}

} // namespace EntryPoint
