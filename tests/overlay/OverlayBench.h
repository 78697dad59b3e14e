#pragma once

// An overlay controller over fakes: the store's fake service and clock, a
// desktop with one panel, a probe that samples when told, a recording window
// shaper, a pointer moved by hand, speech that records what it says, and
// vehicle pictures drawn at once as plain blocks.

#include "StoreFixture.h"

#include "BoardSpeech.h"
#include "DockProbe.h"
#include "FakeDesktopInfo.h"
#include "FakePointerWatch.h"
#include "FakeScreenReaderStatus.h"
#include "FakeSpeechSynthesizer.h"
#include "FakeWindowShaper.h"
#include "OverlayController.h"
#include "OverlayWindow.h"
#include "TramArt.h"

#include <QSet>

#include <functional>
#include <vector>

using namespace StoreFixture;

namespace OverlayFixture {

inline const QRectF screenFrame(0, 0, 1440, 900);
// A 640 × 48 panel at x 400 on the bottom edge: ground 50, pill 394…1046.
inline const QRectF panel(400, 0, 640, 48);

inline DesktopInfo::DockWindow panelWindow(const QRectF &frame)
{
    return {7, frame, {0, 0, 0, frame.height()}, std::nullopt};
}

// Monday 5 January 2026, 08:00:01 UTC: one second past a five-second relayout.
inline QDateTime startTime()
{
    return FakeClock::defaultStart().addSecs(1);
}

// A store, a desktop with a panel, a probe that samples only when told,
// and a controller drawing through a counting renderer.
struct Bench
{
    Rig rig;
    FakeDesktopInfo *desktop = nullptr; // owned by the probe
    std::unique_ptr<DockProbe> probe;
    std::shared_ptr<FakeWindowShaper::State> shaper = std::make_shared<FakeWindowShaper::State>();
    std::shared_ptr<FakePointerWatch::State> pointer = std::make_shared<FakePointerWatch::State>();
    // No screen reader runs until the test starts one.
    FakeScreenReaderStatus screenReader{false};
    FakeSpeechSynthesizer synthesizer;
    BoardSpeech speech{{&screenReader, &synthesizer, &rig.clock}};
    std::unique_ptr<OverlayController> overlay;
    int renders = 0;
    double lastScale = 0;
    // Every vehicle picture asked for: family and doors.
    QList<QPair<QString, double>> pictures;
    QList<QString> lightFamilies;
    // Families whose pictures stop after the first two door frames.
    QSet<QString> failing;
    // While set, pictures wait in heldDrawings until the test draws them.
    bool holdDrawing = false;
    std::vector<std::function<void()>> heldDrawings;

    explicit Bench(const QByteArray &settings = {}, QDateTime start = startTime())
    {
        rig.clock.setWallClock(start);
        if (!settings.isEmpty())
            rig.writeSettings("[General]\n" + settings);
        auto fake = std::make_unique<FakeDesktopInfo>();
        desktop = fake.get();
        setPanel(panel);
        // Never samples by itself: the test samples when the panel changed.
        probe = std::make_unique<DockProbe>(std::move(fake), std::chrono::hours(1));
        probe->sample();

        DepartureStore &store = rig.make();
        OverlayController::Services services;
        services.clock = &rig.clock;
        services.defaults = rig.defaults();
        services.makeShaper = [state = shaper] { return std::make_unique<FakeWindowShaper>(state); };
        services.render = [this](const BoardContent &content, double scale) {
            ++renders;
            lastScale = scale;
            QImage picture(int(250 * scale), int(BoardPlacement::naturalHeight(content.rowCount) * scale),
                           QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::black);
            return picture;
        };
        services.makePointerWatch = [state = pointer] { return std::make_unique<FakePointerWatch>(state); };
        services.speech = &speech;
        // Plain blocks the size of the real pictures, darker as the doors open.
        services.picture = [this](QStringView family, const QString &, const QString &, const std::optional<QString> &,
                                  double doors, bool, double scale, std::optional<VehicleTheme>) {
            pictures.append({family.toString(), doors});
            if (failing.contains(family.toString()) && doors > 0.3)
                return QImage();
            const QSizeF size = TramArt::size(family) * scale;
            QImage picture(int(size.width()), int(size.height()), QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor::fromRgbF(1, 0.8f, 0.1f, 1).darker(100 + int(doors * 100)));
            return picture;
        };
        services.lights = [this](QStringView family, VehicleTheme, int, bool, double scale) {
            lightFamilies.append(family.toString());
            const QSizeF size = TramArt::size(family) * scale;
            QImage frame(int(size.width()), int(size.height()), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            return frame;
        };
        services.drawPictures = [this](std::function<void()> draw, std::function<void()> done) {
            if (holdDrawing) {
                heldDrawings.push_back([draw, done] {
                    draw();
                    done();
                });
                return;
            }
            draw();
            done();
        };
        overlay = std::make_unique<OverlayController>(store, *probe, std::move(services));
    }

    ~Bench()
    {
        overlay.reset();
        probe.reset();
    }

    void setPanel(const std::optional<QRectF> &frame)
    {
        desktop->setScreens(
            {FakeDesktopInfo::screen(screenFrame, frame ? frame->height() : 0, 1, QStringLiteral("LAPTOP"))});
        desktop->setDockWindows(frame ? QList{panelWindow(*frame)} : QList<DesktopInfo::DockWindow>());
    }

    // The panel changed: the probe notices, and its announcement arrives.
    void movePanel(const std::optional<QRectF> &frame)
    {
        setPanel(frame);
        probe->sample();
        QCoreApplication::processEvents();
    }

    void answer(QList<Departure> departures)
    {
        rig.service.lastDepartures().answer(response(std::move(departures)));
        settle();
    }

    void tickSeconds(int n)
    {
        for (int i = 0; i < n; ++i)
            rig.clock.advance(std::chrono::seconds(1));
    }

    QRectF boardRect() const { return overlay->window()->boardRect(); }

    // Moves the pointer to a point given in the window's y-up points.
    void pointAt(QPointF p)
    {
        const QRect frame = overlay->window()->geometry();
        pointer->move(QPoint(frame.x() + qRound(p.x()), frame.y() + frame.height() - qRound(p.y())));
    }

    // Runs the animation for `ms` milliseconds of fake time.
    void run(int ms) { rig.clock.advance(std::chrono::milliseconds(ms)); }

    // Families asked for, in order, at doors 0 (one per spawn).
    QStringList spawnedFamilies() const
    {
        QStringList families;
        for (const auto &[family, doors] : pictures) {
            if (doors == 0)
                families.append(family);
        }
        return families;
    }
};

} // namespace OverlayFixture
