/*
 * Paints a window's widgets into an image, writes it as a PNG, and can do so after a delay before
 * ending the process. Pending polish and layout work is finished first, so a window changed in the
 * same turn of the event loop is drawn in its final arrangement.
 */
#include "WindowSnapshot.h"

#include "SafePng.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace WindowSnapshot {

QImage render(QWidget &window)
{
    window.ensurePolished();
    // Layouts changed since the last turn of the event loop settle first,
    // the innermost first.
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    // findChildren lists a parent before its own descendants, so walking the list backwards
    // reaches the innermost first.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it)
        if (QLayout *layout = (*it)->layout())
            layout->activate();
    if (QLayout *layout = window.layout())
        layout->activate();
    const QScreen *screen = window.screen();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    // Rounded up so that no partial pixel is cut off: 301 points at a scale of 1.5 make 451.5,
    // hence 452 pixels.
    const QSize pixels(int(std::ceil(window.width() * scale)), int(std::ceil(window.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

bool write(QWidget &window, const QString &path)
{
    return SafeFile::writePng(path, render(window));
}

std::unique_ptr<Clock::Timer> writeLaterAndQuit(QWidget &window, const QString &path, std::chrono::milliseconds delay,
                                                Clock &clock)
{
    const QPointer<QWidget> target(&window);
    return clock.singleShot(delay, [target, path] {
        if (target)
            write(*target, path);
        QCoreApplication::exit(0);
    });
}

} // namespace WindowSnapshot
