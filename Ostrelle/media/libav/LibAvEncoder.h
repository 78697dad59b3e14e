#pragma once

#include "MediaEngine.h"

// VideoEncoder's work over libavformat, libavcodec with libx264 and
// libswscale (see VideoEncoder.h for the file it writes).
class LibAvEncoder final : public MediaEngine::Encoder
{
public:
    LibAvEncoder();
    ~LibAvEncoder() override;
    LibAvEncoder(const LibAvEncoder &) = delete;
    LibAvEncoder &operator=(const LibAvEncoder &) = delete;

    bool open(const QString &path, const VideoEncoder::Settings &settings) override;
    bool addFrame(const QImage &frame) override;
    bool finish() override;
    bool isOpen() const override;
    int frameCount() const override;
    QString errorString() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
