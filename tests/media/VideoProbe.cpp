/*
 * Opens a video file through libav and reports on it in two ways: probe lists the stream's tags,
 * packets, key frames and boxes without decoding, while decode runs the decoder and converts
 * chosen frames to images. Both start from the same open helper, which picks the video stream, and
 * then read packets until no more come. The box list is read straight from the file's bytes, apart
 * from libav. psnr stands alone and scores how close two images are.
 */
#include "VideoProbe.h"

#include "LibAv.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace VideoProbe {
namespace {

QString text(const char *name)
{
    return name ? QString::fromUtf8(name) : QString();
}

// Hops from box header to box header: four bytes of big-endian size, then four of type. The size
// counts the header itself, so a 32-byte box at 0 puts the next header at 32. A file that cannot
// be opened gives an empty list.
QStringList topLevelBoxes(const QString &path)
{
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 at = 0;
    const qint64 end = file.size();
    while (at + 8 <= end && file.seek(at)) {
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        quint64 size = qFromBigEndian<quint32>(header.constData());
        // Size 1 means the real size follows the type as 64 bits, and 0 means the box runs to the
        // end of the file.
        if (size == 1 && header.size() == 16)
            size = qFromBigEndian<quint64>(header.constData() + 8);
        else if (size == 0)
            size = quint64(end - at);
        boxes.append(QString::fromLatin1(header.mid(4, 4)));
        // A size below 8 cannot even cover its header; following it could leave the loop on the
        // same spot for good.
        if (size < 8)
            break;
        at += qint64(size);
    }
    return boxes;
}

struct Opened
{
    LibAv::Input input;
    // Points into the context held by input, so it must not be used after input is gone.
    AVStream *stream = nullptr;
};

std::optional<Opened> open(const QString &path, QString *error)
{
    AVFormatContext *format = nullptr;
    // The explicit protocol makes libav take the rest as a file name, even one such as "pipe:1".
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (const int code = avformat_open_input(&format, url.constData(), nullptr, nullptr); code < 0) {
        *error = LibAv::error("cannot open", code);
        return std::nullopt;
    }
    Opened opened{LibAv::Input(format), nullptr};
    if (const int code = avformat_find_stream_info(format, nullptr); code < 0) {
        *error = LibAv::error("cannot read the streams", code);
        return std::nullopt;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        *error = QStringLiteral("no video stream");
        return std::nullopt;
    }
    opened.stream = format->streams[index];
    return opened;
}

// Presentation index of each packet time: the rank of its pts.
int rankOf(const QList<qint64> &sortedTimes, qint64 pts)
{
    // With times 0, 512 and 1024, a pts of 1024 ranks 2. The list has to be sorted, and equal
    // times share the rank of the first.
    return int(std::lower_bound(sortedTimes.begin(), sortedTimes.end(), pts) - sortedTimes.begin());
}

} // namespace

std::optional<Info> probe(const QString &path, QString *error)
{
    std::optional<Opened> opened = open(path, error);
    if (!opened)
        return std::nullopt;
    const AVCodecParameters *parameters = opened->stream->codecpar;
    Info info;
    info.codec = text(avcodec_get_name(parameters->codec_id));
    info.profile = text(avcodec_profile_name(parameters->codec_id, parameters->profile));
    info.pixelFormat = text(av_get_pix_fmt_name(AVPixelFormat(parameters->format)));
    info.size = QSize(parameters->width, parameters->height);
    info.framesPerSecond = av_q2d(opened->stream->avg_frame_rate);
    info.colorPrimaries = text(av_color_primaries_name(parameters->color_primaries));
    info.colorTransfer = text(av_color_transfer_name(parameters->color_trc));
    info.colorSpace = text(av_color_space_name(parameters->color_space));
    info.colorRange = text(av_color_range_name(parameters->color_range));

    // Packets come in decoding order, which differs from presentation order once frames refer to
    // later ones, so the times are gathered first and ranked after the loop.
    LibAv::Packet packet(av_packet_alloc());
    QList<qint64> times;
    QList<qint64> keyTimes;
    while (av_read_frame(opened->input.get(), packet.get()) >= 0) {
        if (packet->stream_index == opened->stream->index) {
            ++info.packets;
            times.append(packet->pts);
            if (packet->flags & AV_PKT_FLAG_KEY)
                keyTimes.append(packet->pts);
        }
        av_packet_unref(packet.get());
    }
    std::sort(times.begin(), times.end());
    std::sort(keyTimes.begin(), keyTimes.end());
    for (const qint64 pts : keyTimes)
        info.keyFrames.append(rankOf(times, pts));
    info.boxes = topLevelBoxes(path);
    return info;
}

QMap<int, QImage> decode(const QString &path, const QList<int> &wanted, int *count, QString *error)
{
    *count = 0;
    QMap<int, QImage> frames;
    std::optional<Opened> opened = open(path, error);
    if (!opened)
        return frames;
    const AVCodecParameters *parameters = opened->stream->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    LibAv::CodecContext codec(avcodec_alloc_context3(decoder));
    if (!decoder || !codec || avcodec_parameters_to_context(codec.get(), parameters) < 0
        || avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        *error = QStringLiteral("cannot open a decoder");
        return frames;
    }

    LibAv::Packet packet(av_packet_alloc());
    LibAv::Frame frame(av_frame_alloc());
    LibAv::Scaler scaler;
    // Frames come out in presentation order.
    auto receive = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            // Unwanted frames count too, so the index stays the presentation index and the total
            // covers every decoded frame.
            const int index = (*count)++;
            if (wanted.contains(index)) {
                scaler.reset(sws_getContext(
                    frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
                    AV_PIX_FMT_RGB32, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
                const int *matrix = sws_getCoefficients(frame->colorspace);
                // The source counts as limited range unless tagged JPEG, the target is full range;
                // brightness stays 0, and 1 << 16 is 1.0 in fixed point for contrast and
                // saturation.
                sws_setColorspaceDetails(scaler.get(), matrix, frame->color_range == AVCOL_RANGE_JPEG, matrix, 1, 0,
                                         1 << 16, 1 << 16);
                QImage image(frame->width, frame->height, QImage::Format_RGB32);
                uint8_t *target[1] = {image.bits()};
                const int stride[1] = {int(image.bytesPerLine())};
                sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, target, stride);
                frames.insert(index, image);
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(opened->input.get(), packet.get()) >= 0) {
        if (packet->stream_index == opened->stream->index && avcodec_send_packet(codec.get(), packet.get()) >= 0)
            receive();
        av_packet_unref(packet.get());
    }
    // A null packet starts draining: the decoder gives up frames it held back for reordering,
    // which would otherwise be missing from the count.
    avcodec_send_packet(codec.get(), nullptr);
    receive();
    return frames;
}

double psnr(const QImage &a, const QImage &b)
{
    // A missing picture arrives as a null image and scores 0, so it fails a minimum instead of
    // passing unseen.
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int dr = qRed(p[column]) - qRed(q[column]);
            const int dg = qGreen(p[column]) - qGreen(q[column]);
            const int db = qBlue(p[column]) - qBlue(q[column]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double meanSquare = sum / (3.0 * x.width() * x.height());
    if (meanSquare == 0)
        return std::numeric_limits<double>::infinity();
    // A difference of 8 in every channel gives a mean square of 64 and about 30.1 dB; a difference
    // of 1 gives about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 / meanSquare);
}

} // namespace VideoProbe
