// A window for the Wayland tests that reports the clicks it gets: a native
// client of the compositor (run it on Qt's Wayland platform), maximised, so
// it lies below everything else on the screen.
//
// Prints "press X Y" for every button press, at its position in the window.
// Its title is the first argument, when one is given.

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class ClickTarget final : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 90, 60)); }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        std::printf("press %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ClickTarget window;
    const QStringList arguments = QGuiApplication::arguments();
    window.setTitle(arguments.size() > 1 ? arguments.at(1) : QStringLiteral("velbo click target"));
    window.showMaximized();
    return QGuiApplication::exec();
}
