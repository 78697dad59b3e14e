// The yardstick for the overlay's figures: the least a Qt program does to
// keep a translucent board-sized picture on top of a screen and redraw it once
// a second (a clock), and with --moving, also to move three vehicle-sized
// pictures along the bottom at 60 Hz (the floor for moving vehicles). With
// --pieces the board and each picture have a window of their own, the least
// that leaves the rest of the screen to clicks where a compositor routes them
// by window rectangles. bench/idle_overlay.sh runs it beside the application.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int frameMs = 16;
// A frame this late has missed its turn at 60 Hz.
constexpr qint64 lateMs = 25;

// A long car body with windows cut out: transparency inside and around it,
// as a drawn vehicle has.
QImage vehiclePicture(QSize size, double scale, QColor body)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2, 4, size.width() - 4, size.height() - 14), 8, 8);
    for (int x = 20; x + 30 < size.width(); x += 42)
        shape.addRoundedRect(QRectF(x, 12, 30, 20), 3, 3);
    p.fillPath(shape, body);
    return image;
}

constexpr Qt::WindowFlags overlayFlags =
    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::X11BypassWindowManagerHint;

// One picture in a window of its own size.
class PictureWindow : public QWidget
{
public:
    explicit PictureWindow(const QImage &picture)
        : QWidget(nullptr, overlayFlags)
        , m_picture(picture)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(picture.size() / picture.devicePixelRatio());
    }

private:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_picture);
    }

    QImage m_picture;
};

class BareOverlay : public QWidget
{
public:
    BareOverlay(bool moving, bool inPieces)
        : QWidget(nullptr, overlayFlags)
        , m_screen(QGuiApplication::primaryScreen()->geometry())
        , m_inPieces(inPieces)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(m_inPieces ? boardRect().translated(m_screen.topLeft()) : m_screen);
        m_clock.setInterval(1000);
        QObject::connect(&m_clock, &QTimer::timeout, this, [this] {
            const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
            if (minute != m_minute) {
                m_minute = minute;
                update(inWindow(boardRect()));
            }
        });
        m_clock.start();
        if (moving)
            startMoving();
    }

private:
    // On the screen; the window's own coordinates unless in pieces.
    QRect boardRect() const { return {m_screen.width() - 420, m_screen.height() - 130, 400, 110}; }
    QRect inWindow(const QRect &onScreen) const { return m_inPieces ? onScreen.translated(-pos()) : onScreen; }
    QRect vehicleRect(int i) const
    {
        return {int(m_x[i]), m_screen.height() - 160 + 20 * i, m_picture.width() / int(m_picture.devicePixelRatio()),
                m_picture.height() / int(m_picture.devicePixelRatio())};
    }

    void startMoving()
    {
        m_picture = vehiclePicture({520, 70}, devicePixelRatioF(), QColor(200, 30, 30));
        m_x = {-520.0, -1100.0, -1680.0};
        if (m_inPieces) {
            for (int i = 0; i < int(m_x.size()); ++i) {
                m_windows[i] = std::make_unique<PictureWindow>(m_picture);
                m_windows[i]->move(vehicleRect(i).topLeft() + m_screen.topLeft());
                m_windows[i]->show();
            }
        }
        m_frames.setTimerType(Qt::PreciseTimer);
        m_frames.setInterval(frameMs);
        QObject::connect(&m_frames, &QTimer::timeout, this, [this] {
            if (m_sinceFrame.isValid() && m_sinceFrame.elapsed() > lateMs) {
                std::printf("late frame %lld\n", m_sinceFrame.elapsed());
                std::fflush(stdout);
            }
            m_sinceFrame.start();
            for (int i = 0; i < int(m_x.size()); ++i) {
                const QRect before = vehicleRect(i);
                m_x[i] += 2;
                if (m_x[i] > m_screen.width())
                    m_x[i] -= m_screen.width() + 3 * 580;
                if (m_inPieces)
                    m_windows[i]->move(vehicleRect(i).topLeft() + m_screen.topLeft());
                else
                    update(before.united(vehicleRect(i)));
            }
        });
        m_frames.start();
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(event->rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(inWindow(boardRect()), QColor(20, 20, 20, 230));
        p.setPen(QColor(255, 170, 0));
        p.drawText(inWindow(boardRect()), Qt::AlignCenter, m_minute);
        if (!m_picture.isNull() && !m_inPieces) {
            for (int i = 0; i < int(m_x.size()); ++i)
                p.drawImage(vehicleRect(i).topLeft(), m_picture);
        }
        if (!m_painted) {
            m_painted = true;
            std::printf("first-paint %lld cpu-ms %ld\n", QDateTime::currentMSecsSinceEpoch(),
                        long(std::clock() * 1000 / CLOCKS_PER_SEC));
            std::fflush(stdout);
        }
    }

    const QRect m_screen;
    const bool m_inPieces;
    QTimer m_clock;
    QString m_minute;
    bool m_painted = false;
    QTimer m_frames;
    QElapsedTimer m_sinceFrame;
    QImage m_picture;
    std::array<double, 3> m_x{};
    std::array<std::unique_ptr<PictureWindow>, 3> m_windows;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareOverlay overlay(app.arguments().contains(QStringLiteral("--moving")),
                        app.arguments().contains(QStringLiteral("--pieces")));
    overlay.show();
    return app.exec();
}
