#include "SpawnQueue.h"

#include "ShadowPicture.h"
#include "TramArt.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace {

constexpr int doorPictures = 5;
constexpr int twinkleFrames = 16;
// A vehicle's soft shadow, in picture points.
constexpr double shadowOpacity = 0.3;
constexpr double shadowBlur = 2.5;
constexpr QPointF shadowOffset{0, -1.5};

} // namespace

SpawnQueue::DrawPictures SpawnQueue::onThreadPool(QObject &guard)
{
    // The global pool: the drawing layer's own fills run there too, and a
    // frame is never held up by a spawn.
    return [self = QPointer<QObject>(&guard)](std::function<void()> draw, std::function<void()> done) {
        QThreadPool::globalInstance()->start([draw = std::move(draw), done = std::move(done), self] {
            draw();
            // The application waits for the pool before it goes.
            if (QCoreApplication *app = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    app,
                    [done, self] {
                        if (self)
                            done();
                    },
                    Qt::QueuedConnection);
            }
        });
    };
}

SpawnQueue::SpawnQueue(Painters painters, std::function<void(Spawn &)> ready)
    : m_painters(std::move(painters))
    , m_ready(std::move(ready))
{
}

void SpawnQueue::request(Request request, double vehicleScale, double backingScale)
{
    Pending pending;
    pending.serial = ++m_serial;
    // Door frames, a shadow about as large, and the light strings' frames.
    const QSizeF pixels = TramArt::size(request.family) * backingScale * vehicleScale;
    pending.bytes = qsizetype(std::ceil(pixels.width())) * qsizetype(std::ceil(pixels.height())) * 4
        * (doorPictures + 1 + (request.lights ? twinkleFrames : 0));
    pending.spawn.vehicleScale = vehicleScale;
    pending.spawn.request = request;
    m_pending.push_back(std::move(pending));

    const quint64 serial = m_serial;
    const double s = vehicleScale;
    const double scale = backingScale * s;
    auto result = std::make_shared<Pictures>();
    auto draw = [result, request, s, scale, picture = m_painters.picture, lights = m_painters.lights] {
        for (int i = 0; i < doorPictures; ++i) {
            QImage frame = picture(request.family, request.line, request.headsign, request.fleet, i * 0.25, true, scale,
                                   std::nullopt);
            if (frame.isNull())
                return;
            // Pixels per point of the sprite, which is the picture's size
            // at the vehicle scale it was drawn for.
            frame.setDevicePixelRatio(scale / s);
            result->frames.append(frame);
        }
        result->shadow = ShadowPicture::make(result->frames.first(), shadowBlur * s, shadowOffset * s, shadowOpacity);
        if (request.lights) {
            for (int i = 0; i < twinkleFrames; ++i) {
                QImage frame = lights(request.family, *request.lights, i, true, scale);
                if (frame.isNull())
                    continue;
                frame.setDevicePixelRatio(scale / s);
                result->lights.append(frame);
            }
        }
    };
    auto done = [this, serial, result] {
        for (Pending &p : m_pending) {
            if (p.serial == serial) {
                p.spawn.pictures = std::move(*result);
                p.ready = true;
                break;
            }
        }
        deliver();
    };
    m_painters.drawPictures(std::move(draw), std::move(done));
}

qsizetype SpawnQueue::pendingBytes() const
{
    qsizetype bytes = 0;
    for (const Pending &pending : m_pending)
        bytes += pending.bytes;
    return bytes;
}

void SpawnQueue::deliver()
{
    while (!m_pending.empty() && m_pending.front().ready) {
        Spawn spawn = std::move(m_pending.front().spawn);
        m_pending.pop_front();
        // Without all five pictures there is no vehicle; the departure stays
        // handed out and is not offered again.
        if (spawn.pictures.frames.size() == doorPictures)
            m_ready(spawn);
    }
}
