// velbo-trayicon: draws the tray item's arrow into an icon theme folder, in
// each size twice: the picture that reads on any panel as it is, for panels
// and trays that draw pictures (Qt's among them), and GTK's symbolic mask,
// which GTK takes before the picture and paints in the panel's text colour.
//
//   velbo-trayicon FOLDER     writes FOLDER/hicolor/NxN/apps/velbo-arrow-symbolic.png
//                             and …/velbo-arrow-symbolic.symbolic.png

#include "TrayGlyph.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

namespace {

const QString name = QStringLiteral("velbo-arrow-symbolic");

// On a 16-unit grid, y down: a departure arrow leaving a platform edge, with
// a unit of room round it for the halo.
QPainterPath arrow()
{
    QPainterPath path;
    path.addPolygon(QPolygonF({{2, 6.5}, {8.5, 6.5}, {8.5, 3}, {14.5, 8}, {8.5, 13}, {8.5, 9.5}, {2, 9.5}}));
    path.closeSubpath();
    path.addRoundedRect(QRectF(1.5, 13.5, 6, 1.5), 0.5, 0.5);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: velbo-trayicon FOLDER\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    const QPainterPath path = arrow();
    bool ok = true;
    for (const int size : {16, 22, 24, 32, 48}) {
        const QString folder = root + QStringLiteral("/%1x%1/apps/").arg(size);
        ok = QDir().mkpath(folder) && TrayGlyph::picture(path, size).save(folder + name + QStringLiteral(".png"))
            && TrayGlyph::symbolicMask(path, size).save(folder + name + QStringLiteral(".symbolic.png")) && ok;
    }
    return ok ? 0 : 1;
}
