#pragma once

// The media module's only door to the libav C headers: owning handles for
// every libav object it makes, and error texts. Included by the module's own
// sources (and the tests' reader), never by the media front's users.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "MediaLog.h"

#include <QString>

#include <memory>

namespace LibAv {

struct CodecContextDeleter
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter
{
    void operator()(SwsContext *scaler) const { sws_freeContext(scaler); }
};
// An output context: closes its file (when one was opened) and frees itself.
struct OutputDeleter
{
    void operator()(AVFormatContext *format) const;
};
// An input context opened with avformat_open_input.
struct InputDeleter
{
    void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;

// "what: libav's text for code".
QString error(const char *what, int code);

// Sends libav's log lines to the lcMedia category (debug level) instead of
// the process's standard error; done once per process.
void routeLogging();

} // namespace LibAv
