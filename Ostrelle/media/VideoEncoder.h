#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// Writes an MP4 file of H.264 video (libx264, High profile, yuv420p with
// BT.709 colour tags, limited range) from premultiplied ARGB frames, the
// index at the front of the file so that it plays while it loads.
//
// The file is written beside its final path under a hidden temporary name
// and renamed into place by finish(): a run that stops midway (a crash, a
// full disk, an encoder destroyed unfinished) never leaves a truncated file
// under the final name. The encoder settings are fixed (one x264 preset, one
// thread), so equal frames give equal files.
//
//     VideoEncoder encoder;
//     if (encoder.open(path, {QSize(1200, 630)})) {
//         for (const QImage &frame : frames)
//             if (!encoder.addFrame(frame))
//                 break;
//         encoder.finish();
//     }
class VideoEncoder
{
public:
    struct Settings
    {
        QSize size; // width and height even and positive
        int framesPerSecond = 30;
        qint64 bitRate = 1'800'000;   // average, bits per second
        int maxKeyFrameInterval = 60; // frames from one key frame to the next, at most
    };

    VideoEncoder();
    // An unfinished file is removed; whatever was at the final path stays.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // Starts a file for path (turned absolute against the current folder).
    // False, with errorString(), when the settings are unusable, libx264 is
    // missing or the folder cannot take the temporary file.
    bool open(const QString &path, const Settings &settings);

    // Encodes the next frame, shown for 1 / framesPerSecond seconds. The frame
    // must have the opened size; any format is taken (converted to
    // premultiplied ARGB first), and pixels that are not opaque show as over
    // black. False after any failure, and when not open.
    bool addFrame(const QImage &frame);

    // Flushes the encoder, completes the file and renames it to its final
    // path, replacing what was there. False (and nothing renamed) after any
    // failure or without a single frame. The encoder is closed afterwards
    // either way.
    bool finish();

    bool isOpen() const;
    int frameCount() const;
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
