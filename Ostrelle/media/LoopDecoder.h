#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// Decodes a video file frame by frame, starting over at its end, into
// premultiplied ARGB pictures of a chosen size: the onboarding's muted loop.
// Sound is never read.
class LoopDecoder
{
public:
    LoopDecoder();
    ~LoopDecoder();
    LoopDecoder(const LoopDecoder &) = delete;
    LoopDecoder &operator=(const LoopDecoder &) = delete;

    // Opens the file and decodes its first frame, so a file that opens but
    // cannot be decoded fails here. `outputSize` empty keeps the video's size.
    bool open(const QString &path, QSize outputSize = {});
    bool isOpen() const;

    // The next picture; after the last one the first again. Null when
    // decoding fails (the decoder is then closed).
    QImage nextFrame();

    // Frames per second as the file gives them (25 when it gives none).
    double frameRate() const;
    // The size of the pictures nextFrame() gives.
    QSize outputSize() const;
    // How many times the file has been started over.
    int restarts() const;
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
