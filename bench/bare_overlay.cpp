// The yardstick for the overlay's idle and start-up figures: the least a Qt
// program does to keep a translucent board-sized picture on top of a screen
// and redraw it once a second (a clock). bench/idle_overlay.sh runs it beside
// the application.

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

class BareOverlay : public QWidget
{
public:
    BareOverlay()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        m_clock.setInterval(1000);
        QObject::connect(&m_clock, &QTimer::timeout, this, [this] {
            const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
            if (minute != m_minute) {
                m_minute = minute;
                update(boardRect());
            }
        });
        m_clock.start();
    }

private:
    QRect boardRect() const { return {width() - 420, height() - 130, 400, 110}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.fillRect(boardRect(), QColor(20, 20, 20, 230));
        p.setPen(QColor(255, 170, 0));
        p.drawText(boardRect(), Qt::AlignCenter, m_minute);
        if (!m_painted) {
            m_painted = true;
            std::printf("first-paint %lld cpu-ms %ld\n", QDateTime::currentMSecsSinceEpoch(),
                        long(std::clock() * 1000 / CLOCKS_PER_SEC));
            std::fflush(stdout);
        }
    }

    QTimer m_clock;
    QString m_minute;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareOverlay overlay;
    overlay.show();
    return app.exec();
}
