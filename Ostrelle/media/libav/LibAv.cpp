/*
 * Shared helpers for the libav code: routing its log into lcMedia, closing output contexts and
 * turning error codes into text.
 */
#include "LibAv.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace LibAv {
namespace {

void logLine(void *object, int level, const char *format, va_list arguments)
{
    // Higher levels are less important. A custom callback receives every line, so it has to apply
    // the level itself.
    if (level > av_log_get_level())
        return;
    // libav splits lines across calls; the prefix flag carries over.
    thread_local int printPrefix = 1;
    // A longer message is cut to 1023 bytes plus the terminator.
    char line[1024];
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    const QByteArray text = QByteArray(line).trimmed();
    if (!text.isEmpty())
        qCDebug(lcMedia).noquote() << QString::fromUtf8(text);
}

} // namespace

void OutputDeleter::operator()(AVFormatContext *format) const
{
    // Formats flagged AVFMT_NOFILE do their own input and output, so pb is not closed for them. It
    // is null when the file was never opened or is already closed.
    if (format->pb && !(format->oformat->flags & AVFMT_NOFILE))
        avio_closep(&format->pb);
    avformat_free_context(format);
}

QString error(const char *what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(text));
}

void routeLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

} // namespace LibAv
