/*
 * Implements MediaEngine::Decoder with its libav state hidden behind Private, so including this
 * header pulls in no libav headers. That state exists only from the first open() on.
 */
#pragma once

#include "MediaEngine.h"

// LoopDecoder's work over libavformat, libavcodec and libswscale.
class LibAvDecoder final : public MediaEngine::Decoder
{
public:
    LibAvDecoder();
    ~LibAvDecoder() override;
    LibAvDecoder(const LibAvDecoder &) = delete;
    LibAvDecoder &operator=(const LibAvDecoder &) = delete;

    bool open(const QString &path, QSize outputSize) override;
    bool isOpen() const override;
    QImage nextFrame() override;
    double frameRate() const override;
    QSize outputSize() const override;
    int restarts() const override;
    QString errorString() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
