/*
 * Encodes pictures into an H.264 MP4 under a temporary name and renames it once complete. open()
 * checks the settings, reserves the name and lets setUp() build muxer, codec, frame and scaler.
 * Each addFrame() converts one picture, sends it to the codec and has writePackets() pass on
 * whatever comes out; finish() drains the codec, writes the trailer and renames. Any failure on an
 * open encoder goes through Private::fail(), which keeps the message, frees everything and removes
 * the temporary file. A non-null output is what counts as open.
 */
#include "LibAvEncoder.h"

#include "LibAv.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One preset and one thread: the same frames always give the same bytes, and
// the preset keeps a 12 s clip well inside ten seconds on one core.
constexpr const char *x264Preset = "medium";

// Picks a name and creates the empty file at once, so the name is taken before libav opens it. A
// random value of 0xbeef for clip.mp4 gives .clip.mp4.0000beef.part. Returns an empty string with
// *error set when no file could be made.
QString reserveTemporaryPath(const QString &finalPath, QString *error)
{
    const QFileInfo target(finalPath);
    // Hidden, in the same folder so that the final rename stays on one file system.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // 80 UTF-16 units take at most 240 bytes in UTF-8, and the dots, digits and suffix add 15,
        // which makes 255, the usual limit for a file name on Linux.
        const QString candidate =
            target.dir().filePath(QStringLiteral(".%1.%2.part")
                                      .arg(target.fileName().left(80))
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // NewOnly fails if the name exists, so two encoders cannot share a file. Closing the QFile
        // on return leaves the file in place.
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (!QFileInfo::exists(candidate)) { // not a name clash: the folder refuses
            *error = QStringLiteral("cannot create %1: %2").arg(candidate, file.errorString());
            return {};
        }
    }
    *error = QStringLiteral("no free temporary name beside %1").arg(finalPath);
    return {};
}

} // namespace

struct LibAvEncoder::Private
{
    VideoEncoder::Settings settings;
    QString finalPath;
    QString temporaryPath;
    LibAv::Output output;
    LibAv::CodecContext codec;
    AVStream *stream = nullptr; // owned by output
    LibAv::Frame frame;
    LibAv::Packet packet;
    LibAv::Scaler scaler;
    // Frames accepted so far, which is also the timestamp of the next one.
    int frames = 0;
    QString error;

    // Ends the whole encoding, not just the current call: afterwards isOpen() is false, and the
    // message stays for errorString(). It returns false so that callers can return it directly.
    bool fail(QString message)
    {
        error = std::move(message);
        close();
        return false;
    }
    bool fail(const char *what, int code) { return fail(LibAv::error(what, code)); }

    // Frees every libav object and removes the unfinished file.
    void close()
    {
        scaler.reset();
        packet.reset();
        frame.reset();
        codec.reset();
        // Closes the file as well, ahead of its removal below. The stream belongs to the output,
        // so its pointer is stale from here on.
        output.reset();
        stream = nullptr;
        // Empty when no name was reserved or when finish() has already renamed the file.
        if (!temporaryPath.isEmpty())
            QFile::remove(temporaryPath);
        temporaryPath.clear();
    }

    bool setUp();
    bool openCodec();
    bool writePackets();
};

// Needs the output context to exist, since the container's flags decide one of the codec's.
// Everything set here has to be in place before avcodec_open2.
bool LibAvEncoder::Private::openCodec()
{
    const AVCodec *encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder)
        return fail(QStringLiteral("libavcodec was built without libx264"));
    codec.reset(avcodec_alloc_context3(encoder));
    if (!codec)
        return fail(QStringLiteral("cannot allocate the encoder"));

    codec->width = settings.size.width();
    codec->height = settings.size.height();
    // One tick per frame, so a plain frame count serves as timestamp: at 30 frames per second,
    // frame 45 is shown at 1.5 s.
    codec->time_base = AVRational{1, settings.framesPerSecond};
    codec->framerate = AVRational{settings.framesPerSecond, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->bit_rate = settings.bitRate;
    codec->gop_size = settings.maxKeyFrameInterval;
    codec->thread_count = 1;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_range = AVCOL_RANGE_MPEG;
    // Containers such as MP4 keep the codec headers once in the file header instead of in the
    // stream. The flag makes the codec supply them there.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec->priv_data, "preset", x264Preset, 0);
    av_opt_set(codec->priv_data, "profile", "high", 0);

    if (const int code = avcodec_open2(codec.get(), encoder, nullptr); code < 0)
        return fail("cannot open libx264", code);
    return true;
}

// Builds the chain in the order its parts depend on each other: muxer, opened codec, stream
// described from that codec, file and header, then the frame and the scaler. A failure at any step
// undoes the earlier ones through fail().
bool LibAvEncoder::Private::setUp()
{
    // The explicit protocol keeps a colon in the path from being read as the end of another
    // protocol's name.
    const QByteArray url = "file:" + QFile::encodeName(temporaryPath);
    AVFormatContext *format = nullptr;
    if (const int code = avformat_alloc_output_context2(&format, nullptr, "mp4", url.constData()); code < 0)
        return fail("cannot make an MP4 file", code);
    output.reset(format);

    if (!openCodec())
        return false;

    stream = avformat_new_stream(output.get(), nullptr);
    if (!stream)
        return fail(QStringLiteral("cannot add the video stream"));
    // Only a wish: avformat_write_header may choose another time base, which is why writePackets()
    // rescales.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    // Copied after the codec is opened, because only then do its headers exist.
    if (const int code = avcodec_parameters_from_context(stream->codecpar, codec.get()); code < 0)
        return fail("cannot describe the video stream", code);

    if (const int code = avio_open(&output->pb, url.constData(), AVIO_FLAG_WRITE); code < 0)
        return fail("cannot open the temporary file", code);
    AVDictionary *options = nullptr;
    // faststart moves the index in front of the media data once the file is complete.
    av_dict_set(&options, "movflags", "+faststart+write_colr", 0);
    const int code = avformat_write_header(output.get(), &options);
    // The call leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (code < 0)
        return fail("cannot write the file header", code);

    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet)
        return fail(QStringLiteral("cannot allocate a frame"));
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    frame->color_primaries = codec->color_primaries;
    frame->color_trc = codec->color_trc;
    frame->colorspace = codec->colorspace;
    frame->color_range = codec->color_range;
    // The buffer's size follows from the format, width and height set above.
    if (const int code = av_frame_get_buffer(frame.get(), 0); code < 0)
        return fail("cannot allocate a frame", code);

    // QImage's ARGB32 is 0xAARRGGBB in native byte order: libav's RGB32.
    scaler.reset(sws_getContext(codec->width, codec->height, AV_PIX_FMT_RGB32, codec->width, codec->height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                nullptr, nullptr));
    if (!scaler)
        return fail(QStringLiteral("cannot convert frames to yuv420p"));
    // Full-range sRGB in, limited-range BT.709 out, matching the tags (the
    // scaler's default matrix is BT.601).
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 and 0 after the tables select full range for the input and limited range for the
    // output, so black 0 becomes luma 16 and white 255 becomes 235. Brightness stays at 0;
    // contrast and saturation are 16.16 fixed point, where 1 << 16 is 1.0.
    sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

// Moves all packets that are ready from the codec to the muxer. One frame may yield none, as the
// encoder looks ahead and reorders. EAGAIN (more frames wanted) and EOF (drained by finish())
// therefore both count as success.
bool LibAvEncoder::Private::writePackets()
{
    for (;;) {
        const int received = avcodec_receive_packet(codec.get(), packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return fail("encoding failed", received);
        // From codec ticks to the muxer's: if the stream ended up at 1/15360, frame 45 at 1/30
        // becomes 23040.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes the packet's reference and leaves it blank for the next one.
        if (const int code = av_interleaved_write_frame(output.get(), packet.get()); code < 0)
            return fail("cannot write to the file", code);
    }
}

LibAvEncoder::LibAvEncoder()
    : d(std::make_unique<Private>())
{
    LibAv::routeLogging();
}

LibAvEncoder::~LibAvEncoder()
{
    d->close();
}

bool LibAvEncoder::open(const QString &path, const VideoEncoder::Settings &settings)
{
    // Opening again abandons a video still in progress, with its temporary file.
    d->close();
    d->error.clear();
    d->frames = 0;
    // All checks come before the temporary file is created. 1200 x 630 passes; 1200 x 631 is
    // refused for its odd height.
    const QSize size = settings.size;
    // 4:2:0 chroma needs even sides; the other limits keep libav's arithmetic in range.
    if (size.width() <= 0 || size.height() <= 0 || size.width() % 2 || size.height() % 2 || size.width() > 8192
        || size.height() > 8192)
        return d->fail(QStringLiteral("unusable frame size %1 x %2").arg(size.width()).arg(size.height()));
    if (settings.framesPerSecond <= 0 || settings.framesPerSecond > 1000 || settings.bitRate <= 0
        || settings.maxKeyFrameInterval <= 0)
        return d->fail(QStringLiteral("unusable encoder settings"));
    if (path.isEmpty())
        return d->fail(QStringLiteral("no file name"));

    d->settings = settings;
    // Made absolute now, so a later change of the working folder cannot move the final file.
    d->finalPath = QFileInfo(path).absoluteFilePath();
    d->temporaryPath = reserveTemporaryPath(d->finalPath, &d->error);
    // The reason is already in d->error, and nothing has been built that needs closing.
    if (d->temporaryPath.isEmpty())
        return false;
    return d->setUp();
}

bool LibAvEncoder::addFrame(const QImage &image)
{
    if (!isOpen()) {
        // An earlier failure's message is kept, since it tells why the encoder is closed.
        if (d->error.isEmpty())
            d->error = QStringLiteral("not open");
        return false;
    }
    // The scaler and the frame are fixed to the opened size, so one picture of another size ends
    // the video.
    if (image.size() != d->settings.size)
        return d->fail(QStringLiteral("frame of %1 x %2 in a video of %3 x %4")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(d->settings.size.width())
                           .arg(d->settings.size.height()));
    // Dropping the alpha of premultiplied pixels shows them over black.
    const QImage pixels =
        image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return d->fail(QStringLiteral("cannot read the frame's pixels"));

    // The encoder may still hold the previous picture.
    if (const int code = av_frame_make_writable(d->frame.get()); code < 0)
        return d->fail("cannot allocate a frame", code);
    const uint8_t *source[1] = {pixels.constBits()};
    const int sourceStride[1] = {int(pixels.bytesPerLine())};
    sws_scale(d->scaler.get(), source, sourceStride, 0, pixels.height(), d->frame->data, d->frame->linesize);
    d->frame->pts = d->frames;

    if (const int code = avcodec_send_frame(d->codec.get(), d->frame.get()); code < 0)
        return d->fail("encoding failed", code);
    if (!d->writePackets())
        return false;
    // Counted only once the codec and the muxer have taken the frame, so a failed one does not
    // show in frameCount().
    ++d->frames;
    return true;
}

bool LibAvEncoder::finish()
{
    if (!isOpen()) {
        if (d->error.isEmpty())
            d->error = QStringLiteral("not open");
        return false;
    }
    // A file without a single frame would not play.
    if (d->frames == 0)
        return d->fail(QStringLiteral("no frames to write"));
    // A null frame starts draining: the writePackets() call below then collects the pictures still
    // held back, until EOF.
    if (const int code = avcodec_send_frame(d->codec.get(), nullptr); code < 0)
        return d->fail("encoding failed", code);
    if (!d->writePackets())
        return false;
    // Writes the index and, for faststart, moves it to the front, so the file must still be open.
    if (const int code = av_write_trailer(d->output.get()); code < 0)
        return d->fail("cannot complete the file", code);
    // Closed here rather than by the deleter, so that a late write error, such as a full disk, is
    // noticed before the rename. It also nulls pb, which keeps the deleter from closing it again.
    if (const int code = avio_closep(&d->output->pb); code < 0)
        return d->fail("cannot complete the file", code);

    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(d->temporaryPath).constData(), QFile::encodeName(d->finalPath).constData()) != 0)
        return d->fail(QStringLiteral("cannot rename the finished file to %1: %2")
                           .arg(d->finalPath, QString::fromLocal8Bit(std::strerror(errno))));
    // The file now belongs to its final name; with the path cleared, close() frees the libav
    // objects and removes nothing.
    d->temporaryPath.clear();
    d->close();
    return true;
}

bool LibAvEncoder::isOpen() const
{
    return d->output != nullptr;
}

int LibAvEncoder::frameCount() const
{
    // Stays readable after finish() or a failure, until the next open() sets it to 0.
    return d->frames;
}

QString LibAvEncoder::errorString() const
{
    return d->error;
}
