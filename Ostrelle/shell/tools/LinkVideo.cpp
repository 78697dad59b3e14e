#include "LinkVideo.h"

#include "ArtPreview.h"
#include "LinkBoard.h"
#include "MediaModule.h"
#include "SafeFile.h"
#include "VideoEncoder.h"
#include "canvas/Bitmap.h"
#include "canvas/Context.h"
#include "canvas/Shadow.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace LinkVideo {
namespace {

// The tram enters from beyond the right edge and stops by the left one.
constexpr double startX = 1210;
constexpr double stopX = 18;

} // namespace

std::optional<Pose> pose(double t, double drawnWidth)
{
    if (t < 0.6)
        return std::nullopt;
    if (t < 4.6) {
        // Eases out into the stop.
        const double progress = 1 - std::pow(1 - (t - 0.6) / 4, 2.2);
        return Pose{startX + progress * (stopX - startX), 0};
    }
    if (t < 5.2)
        return Pose{stopX, 0};
    if (t < 6.0)
        return Pose{stopX, (t - 5.2) / 0.8};
    if (t < 8.0)
        return Pose{stopX, 1};
    if (t < 8.8)
        return Pose{stopX, 1 - (t - 8) / 0.8};
    if (t < 9.4)
        return Pose{stopX, 0};
    const double x = stopX - 130 * (t - 9.4) * (t - 9.4);
    if (x + drawnWidth < -20)
        return std::nullopt;
    return Pose{x, 0};
}

double nearestOpening(double doors)
{
    double best = doorOpenings.front();
    for (const double opening : doorOpenings) {
        // Strictly nearer only: a tie keeps the smaller opening found first.
        if (std::abs(opening - doors) < std::abs(best - doors))
            best = opening;
    }
    return best;
}

Frames::Frames()
    : m_tramSize(LinkBoard::tramSize(tramHeight))
{
    if (std::optional<QImage> bitmap = Canvas::Bitmap::create(LinkBoard::pictureSize)) {
        {
            Canvas::Context context(*bitmap);
            ArtPreview::drawLinkBoard(context, true);
        }
        m_background = *bitmap;
    }
    for (size_t i = 0; i < doorOpenings.size(); ++i)
        m_sprites[i] = makeSprite(doorOpenings[i]);
}

// The picture with its shadow on a transparent bitmap, so that a frame only
// moves it into place. Its bottom edge is the picture's: the shadow below
// falls outside every frame.
Frames::Sprite Frames::makeSprite(double doors) const
{
    const QImage picture = LinkBoard::tramPicture(doors, tramHeight);
    if (picture.isNull())
        return {};
    const int margin = Canvas::ShadowBlur::margin(LinkBoard::tramShadowBlur / 2);
    std::optional<QImage> bitmap = Canvas::Bitmap::create(int(std::ceil(m_tramSize.width())) + 2 * margin,
                                                          int(std::ceil(m_tramSize.height())) + margin);
    if (!bitmap)
        return {};
    {
        Canvas::Context context(*bitmap);
        LinkBoard::setTramShadow(context);
        context.drawImage(picture, QRectF(QPointF(margin, 0), m_tramSize));
    }
    return {*bitmap, margin};
}

QImage Frames::frame(int n) const
{
    if (!isValid())
        return {};
    const std::optional<Pose> at = pose(double(n) / framesPerSecond, m_tramSize.width());
    if (!at)
        return m_background;
    const auto opening = std::find(doorOpenings.begin(), doorOpenings.end(), nearestOpening(at->doors));
    const Sprite &sprite = m_sprites[size_t(opening - doorOpenings.begin())];
    if (sprite.image.isNull())
        return m_background;

    QImage frame = m_background.copy();
    if (frame.isNull())
        return {};
    {
        Canvas::Context context(frame);
        context.drawImage(sprite.image, QRectF(at->x - sprite.margin, 0, sprite.image.width(), sprite.image.height()));
    }
    return frame;
}

} // namespace LinkVideo

namespace ArtPreview {

bool linkVideo(const QString &path)
{
    // A broken installation is told, not passed over like a failed write.
    if (const std::optional<QString> problem = MediaModule::problem()) {
        const QByteArray line = "velbo: cannot write the link video: " + problem->toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return false;
    }
    // The encoder seeks in its file, so it works in a private folder and the
    // finished video is put in place as every output is: over a file in one
    // step, into a device or FIFO through it.
    const SafeFile::Target target = SafeFile::inspect(path);
    const QString folder = SafeFile::workFolder(target);
    if (folder.isEmpty())
        return false;
    QTemporaryDir work(folder + QStringLiteral("/.velbo-video-XXXXXX"));
    if (!work.isValid()) {
        SafeFile::reportFailure(path, work.errorString());
        return false;
    }
    const QString finished = work.filePath(QStringLiteral("video.mp4"));
    VideoEncoder encoder;
    if (!encoder.open(finished, {LinkBoard::pictureSize, LinkVideo::framesPerSecond})) {
        SafeFile::reportFailure(path, encoder.errorString());
        return false;
    }
    const LinkVideo::Frames frames;
    if (!frames.isValid())
        return false; // the unfinished file goes with the encoder
    for (int n = 0; n < LinkVideo::frameCount; ++n) {
        // A frame that cannot be made ends the video early, still playable.
        const QImage frame = frames.frame(n);
        if (frame.isNull() || !encoder.addFrame(frame))
            break;
    }
    if (encoder.finish())
        return SafeFile::place(finished, target);
    SafeFile::reportFailure(path, encoder.errorString());
    return false;
}

} // namespace ArtPreview
