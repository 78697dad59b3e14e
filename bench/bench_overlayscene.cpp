// One animation frame of the overlay: three vehicles with shadows move 2
// points along the dock, and the window repaints what they covered before and
// cover now, into an image the size of a 1440 × 900 screen at the window
// system's scale; and, without a compositor, the cut of the window that
// follows them. Then the whole frame as the event loop runs it, the
// window's own paint included: one window over the screen, and the pieces
// that follow each vehicle where pointer input goes by window rectangles.
#include "BoardRenderer.h"
#include "Clock.h"
#include "FakeWindowShaper.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <array>

namespace {

const QSize screen(1440, 900);
const QSizeF vehicleSize(520, 70);
constexpr double groundY = 51;
constexpr double step = 2;
// The shadow reaches this far past the picture on every side.
constexpr double shadowMargin = 5;

BoardContent board()
{
    QList<BoardContent::Row> rows;
    for (int i = 0; i < 4; ++i)
        rows.append({QString::number(10 + i), QStringLiteral("Sídliště Řepy"), QString::number(2 * i + 1), false});
    return BoardContent(QStringLiteral("Šumavská"), QStringLiteral("A"), rows, QStringLiteral("středa 16.12.2026"),
                        QStringLiteral("10:52"), 4);
}

// A long car body with windows cut out and wheels beneath: transparency
// inside and around it, as a drawn vehicle has.
QImage vehiclePicture(double scale, QColor body)
{
    QImage image((vehicleSize * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2, 4, vehicleSize.width() - 4, vehicleSize.height() - 14), 8, 8);
    for (double x = 20; x + 30 < vehicleSize.width(); x += 42)
        shape.addRoundedRect(QRectF(x, 12, 30, 20), 3, 3);
    p.fillPath(shape, body);
    p.setBrush(QColor(30, 30, 30));
    for (double x : {40.0, 90.0, 430.0, 480.0})
        p.drawEllipse(QPointF(x, vehicleSize.height() - 7), 7, 7);
    return image;
}

QImage shadowPicture(double scale)
{
    const QSizeF size = vehicleSize + QSizeF(2 * shadowMargin, 2 * shadowMargin);
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(0, 0, 0, 18));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(i, 4 + i, size.width() - 2 * i, size.height() - 8 - 2 * i), 10, 10);
    }
    return image;
}

struct Stage
{
    explicit Stage(double scale, bool compositor, bool inPieces = false)
        : shaper(std::make_shared<FakeWindowShaper::State>())
        , scene(Clock::system())
    {
        shaper->compositor = compositor;
        shaper->clicksFollowWindowRectangles = inPieces;
        window = std::make_unique<OverlayWindow>(std::make_unique<FakeWindowShaper>(shaper));
        window->setScreenFrame(QRect(QPoint(0, 0), screen));
        window->setBoardRect(QRectF(404, groundY, 250, BoardRenderer::size(4).height()));
        window->setBoardPicture(BoardRenderer::image(board(), scale));
        window->setScene(&scene);
        const QImage shadow = shadowPicture(scale);
        const std::array<QColor, 3> colours{QColor(200, 30, 40), QColor(240, 200, 30), QColor(200, 200, 210)};
        for (int i = 0; i < 3; ++i) {
            OverlayScene::Layer l;
            l.bounds = vehicleSize;
            l.position = QPointF(180 + 560 * i, groundY);
            l.image = vehiclePicture(scale, colours[size_t(i)]);
            l.shadow = OverlayScene::Shadow{shadow, QPointF(-shadowMargin, -shadowMargin - 1.5)};
            l.z = 5;
            vehicles[size_t(i)] = scene.add(l);
        }
        QObject::connect(&scene, &OverlayScene::changed, [this](const QRectF &a) {
            // As the window turns a change into a repaint: top-down, whole points and one more.
            const QRectF topDown(a.x(), screen.height() - a.y() - a.height(), a.width(), a.height());
            dirty += topDown.toAlignedRect().adjusted(-1, -1, 1, 1);
        });
    }

    // Every vehicle 2 points to the left, back to the right edge once gone.
    void move()
    {
        for (const OverlayScene::LayerID id : vehicles) {
            scene.modify(id, [](OverlayScene::Layer &l) {
                l.position.rx() -= step;
                if (l.position.x() < -vehicleSize.width())
                    l.position.rx() += screen.width() + vehicleSize.width();
            });
        }
    }

    std::shared_ptr<FakeWindowShaper::State> shaper;
    OverlayScene scene;
    std::unique_ptr<OverlayWindow> window;
    std::array<OverlayScene::LayerID, 3> vehicles{};
    QRegion dirty;
};

// What a paint event does with the region the frame dirtied: clear it and
// paint the scene and the board into it.
void frameRepaint(benchmark::State &state)
{
    const double scale = double(state.range(0));
    Stage stage(scale, true);
    QImage target(screen * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    target.fill(Qt::transparent);
    for (auto _ : state) {
        stage.dirty = QRegion();
        stage.move();
        QPainter p(&target);
        p.setClipRegion(stage.dirty);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect r = stage.dirty.boundingRect();
        p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        stage.window->paintContents(p, QRectF(r.x(), screen.height() - r.y() - r.height(), r.width(), r.height()));
    }
    state.counters["dirtyRects"] = double(stage.dirty.rectCount());
}

// Without a compositor: the cut to the board and the vehicles' opaque
// pixels, made again after every frame and sent when it changed. At the
// window system's own scale (QT_SCALE_FACTOR=2 for a 2x screen), which the
// cut is made for.
void frameShape(benchmark::State &state)
{
    const double scale = qGuiApp->devicePixelRatio();
    Stage stage(scale, false);
    stage.window->present();
    for (auto _ : state) {
        stage.move();
        stage.window->refreshShape();
    }
    state.counters["scale"] = scale;
    state.counters["shapeRects"] = stage.shaper->bounding ? double(stage.shaper->bounding->rectCount()) : 0;
}

// A frame through the event loop: the moves, the window's (or its pieces')
// placing and painting into their backing stores. Arg 1: in pieces.
void frameShown(benchmark::State &state)
{
    Stage stage(qGuiApp->devicePixelRatio(), true, state.range(0) != 0);
    stage.window->present();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        stage.move();
        QCoreApplication::processEvents();
    }
    state.counters["windows"] = stage.window->isInPieces() ? double(stage.window->pieceFrames().size()) : 1;
}

} // namespace

BENCHMARK(frameRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(frameShape)->Unit(benchmark::kMillisecond);
BENCHMARK(frameShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
