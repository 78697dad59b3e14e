/*
 * Plays a video as an endless run of pictures: packets are read and decoded until one frame is
 * out, and that frame is scaled and cropped to the requested size. open() builds the whole chain
 * and decodes the first picture, which nextFrame() hands out before decoding more on demand. The
 * state sits in Private, which open() replaces. A non-null input is what counts as open, so
 * resetting it closes the decoder while the size, rate, restart count and error stay readable.
 */
#include "LibAvDecoder.h"

#include "LibAv.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
}

struct LibAvDecoder::Private
{
    LibAv::Input input;
    LibAv::CodecContext codec;
    LibAv::Packet packet;
    LibAv::Frame frame;
    LibAv::Scaler scaler;
    int stream = -1;
    QSize size;
    double rate = 25;
    int restarts = 0;
    // Set once the null packet is sent; the codec takes no more packets until it is flushed.
    bool draining = false;
    QString error;
    // The first frame, decoded by open() and handed out first.
    QImage pending;

    bool fail(const char *what, int code)
    {
        error = LibAv::error(what, code);
        qCWarning(lcMedia).noquote() << error;
        return false;
    }

    // Decodes the next frame into `frame`; starts the file over once at its
    // end. False on an error or a file without frames.
    bool decode()
    {
        // Allows one restart per call. Reaching the end again without a frame means a whole pass
        // gave nothing, and without this check the loop would never finish.
        bool restarted = false;
        for (;;) {
            // Frames are taken out before packets go in, because one packet may yield several
            // frames or none. EAGAIN here means that the codec wants another packet.
            const int received = avcodec_receive_frame(codec.get(), frame.get());
            if (received == 0)
                return true;
            if (received == AVERROR_EOF) {
                // Everything of this pass is out: begin again.
                if (restarted)
                    return fail("no frames", received);
                restarted = true;
                const int seek = av_seek_frame(input.get(), stream, 0, AVSEEK_FLAG_BACKWARD);
                if (seek < 0)
                    return fail("seek to start", seek);
                // After its end the codec keeps answering EOF until it is flushed, so the seek
                // alone would not start a new pass.
                avcodec_flush_buffers(codec.get());
                draining = false;
                ++restarts;
                continue;
            }
            if (received != AVERROR(EAGAIN))
                return fail("decode", received);
            // A draining codec should give frames or EOF, never ask for more input.
            if (draining)
                return fail("decode", received);
            const int read = av_read_frame(input.get(), packet.get());
            if (read == AVERROR_EOF) {
                draining = true;
                // A null packet makes the codec release the frames it still holds back for
                // reordering.
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (read < 0)
                return fail("read", read);
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    return fail("send packet", sent);
            } else {
                // Packets of other streams, such as sound, are dropped; the one packet object is
                // reused for the next read.
                av_packet_unref(packet.get());
            }
        }
    }

    QImage convert()
    {
        // Scaled to cover the output size keeping the frame's aspect, then
        // cut to it around the centre: a video of another shape is cropped,
        // never stretched.
        const QSize cover = coverSize(QSize(frame->width, frame->height), size);
        // The old scaler is released into the call, which either returns it for unchanged
        // parameters or frees it and makes a new one. Keeping ownership here would free it twice.
        scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                                          cover.width(), cover.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                          nullptr, nullptr));
        if (!scaler) {
            fail("scaler", AVERROR(EINVAL));
            return {};
        }
        // Video is opaque: ARGB with full alpha is already premultiplied.
        QImage image(cover, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        // The pixels are copied by now, so the decoder can have its buffer back.
        av_frame_unref(frame.get());
        if (cover == size)
            return image;
        // For a 2133 x 1200 cover and a 1200 x 1200 target the cut starts at x = 466, y = 0.
        return image.copy(
            QRect(QPoint((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2), size));
    }

    // Takes the larger of the two side ratios, so both sides reach the target. A 1920 x 1080
    // source for 1200 x 1200 has ratios 0.625 and 1.111 and becomes 2133 x 1200. The outer max
    // keeps rounding from falling a pixel short, which would put the cut outside the picture.
    static QSize coverSize(QSize source, QSize target)
    {
        if (source.isEmpty() || target.isEmpty())
            return target;
        const double scale =
            std::max(double(target.width()) / source.width(), double(target.height()) / source.height());
        return {std::max(target.width(), int(std::lround(source.width() * scale))),
                std::max(target.height(), int(std::lround(source.height() * scale)))};
    }
};

LibAvDecoder::LibAvDecoder() = default;
LibAvDecoder::~LibAvDecoder() = default;

bool LibAvDecoder::open(const QString &path, QSize outputSize)
{
    LibAv::routeLogging();
    d = std::make_unique<Private>();
    Private &p = *d;
    // Handed to p.input only after success: on failure avformat_open_input has already freed the
    // context.
    AVFormatContext *format = nullptr;
    const QByteArray file = path.toUtf8();
    if (const int opened = avformat_open_input(&format, file.constData(), nullptr, nullptr); opened < 0) {
        const bool result = p.fail("open", opened);
        d->input.reset();
        return result;
    }
    p.input.reset(format);
    if (const int info = avformat_find_stream_info(format, nullptr); info < 0)
        return p.fail("stream info", info);
    const AVCodec *decoder = nullptr;
    p.stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (p.stream < 0 || !decoder)
        return p.fail("video stream", p.stream < 0 ? p.stream : AVERROR_DECODER_NOT_FOUND);
    const AVStream *video = format->streams[p.stream];
    p.codec.reset(avcodec_alloc_context3(decoder));
    p.packet.reset(av_packet_alloc());
    p.frame.reset(av_frame_alloc());
    if (!p.codec || !p.packet || !p.frame)
        return p.fail("allocate", AVERROR(ENOMEM));
    // The stream's parameters, including any codec headers, must be in the context before
    // avcodec_open2.
    if (const int copied = avcodec_parameters_to_context(p.codec.get(), video->codecpar); copied < 0)
        return p.fail("codec parameters", copied);
    // One thread: a small picture decodes fastest without threads to wake and join.
    p.codec->thread_count = 1;
    if (const int opened = avcodec_open2(p.codec.get(), decoder, nullptr); opened < 0)
        return p.fail("open decoder", opened);
    // An unknown rate has a zero in it and leaves the default; 30000/1001 gives about 29.97.
    if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
        p.rate = av_q2d(video->avg_frame_rate);
    if (p.codec->width <= 0 || p.codec->height <= 0)
        return p.fail("video size", AVERROR_INVALIDDATA);
    p.size = outputSize.isEmpty() ? QSize(p.codec->width, p.codec->height) : outputSize;
    if (!p.decode()) {
        p.input.reset();
        return false;
    }
    p.pending = p.convert();
    if (p.pending.isNull()) {
        p.input.reset();
        return false;
    }
    return true;
}

bool LibAvDecoder::isOpen() const
{
    return d && d->input;
}

QImage LibAvDecoder::nextFrame()
{
    if (!isOpen())
        return {};
    // The picture decoded by open() goes out once. With a three-frame file, calls one to three
    // give frames one to three, and the fourth seeks back, raises restarts to 1 and gives frame
    // one again.
    if (!d->pending.isNull())
        return std::exchange(d->pending, QImage());
    if (!d->decode()) {
        d->input.reset();
        return {};
    }
    QImage image = d->convert();
    if (image.isNull())
        d->input.reset();
    return image;
}

double LibAvDecoder::frameRate() const
{
    return d ? d->rate : 25;
}

QSize LibAvDecoder::outputSize() const
{
    return d ? d->size : QSize();
}

int LibAvDecoder::restarts() const
{
    return d ? d->restarts : 0;
}

QString LibAvDecoder::errorString() const
{
    return d ? d->error : QString();
}
