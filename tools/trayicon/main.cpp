// velbo-trayicon: draws the tray item's arrow, the symbolic icon that panels
// tint, into an icon theme folder: the scalable SVG for the panels and PNGs
// for trays that take pictures.
//
//   velbo-trayicon FOLDER     writes FOLDER/hicolor/symbolic/apps/… and
//                             FOLDER/hicolor/NxN/apps/velbo-arrow-symbolic.png

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

namespace {

const QString name = QStringLiteral("velbo-arrow-symbolic");
// The grey of symbolic icons; panels that tint replace it.
const QColor ink(0xbe, 0xbe, 0xbe);

// On a 16-unit grid, y down: a departure arrow leaving a platform edge.
QPolygonF arrow()
{
    return QPolygonF({{2, 6.5}, {8.5, 6.5}, {8.5, 3}, {14.5, 8}, {8.5, 13}, {8.5, 9.5}, {2, 9.5}});
}

QRectF platformEdge()
{
    return QRectF(1.5, 13.5, 6, 1.5);
}

QString svg()
{
    QString d;
    const QPolygonF points = arrow();
    for (qsizetype i = 0; i < points.size(); ++i)
        d += QStringLiteral("%1%2 %3 ")
                 .arg(i == 0 ? QStringLiteral("M") : QStringLiteral("L"))
                 .arg(points[i].x())
                 .arg(points[i].y());
    d += u'Z';
    const QRectF edge = platformEdge();
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
               "  <path fill=\"%1\" d=\"%2\"/>\n"
               "  <rect fill=\"%1\" x=\"%3\" y=\"%4\" width=\"%5\" height=\"%6\" rx=\"0.5\"/>\n"
               "</svg>\n")
        .arg(ink.name(), d)
        .arg(edge.x())
        .arg(edge.y())
        .arg(edge.width())
        .arg(edge.height());
}

QImage png(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    QPainterPath path;
    path.addPolygon(arrow());
    path.closeSubpath();
    path.addRoundedRect(platformEdge(), 0.5, 0.5);
    painter.fillPath(path, ink);
    return image;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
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
    bool ok = write(root + QStringLiteral("/symbolic/apps/") + name + QStringLiteral(".svg"), svg().toUtf8());
    for (const int size : {16, 22, 24, 32, 48}) {
        const QString folder = root + QStringLiteral("/%1x%1/apps/").arg(size);
        ok = QDir().mkpath(folder) && png(size).save(folder + name + QStringLiteral(".png")) && ok;
    }
    return ok ? 0 : 1;
}
