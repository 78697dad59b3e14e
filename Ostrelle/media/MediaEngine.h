#pragma once

#include "VideoEncoder.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The seam between the media front (VideoEncoder, LoopDecoder) and the
// module that holds the libav code. The module is a separate library loaded
// the first time a video is written or played, so that the codec libraries
// cost nothing at start-up. Both sides are built from this header in one
// build; the version guards against a module left over from another one.
namespace MediaEngine {

// Raised whenever a declaration below changes.
inline constexpr int interfaceVersion = 1;

// What VideoEncoder promises, done with libav.
class Encoder
{
public:
    virtual ~Encoder() = default;
    virtual bool open(const QString &path, const VideoEncoder::Settings &settings) = 0;
    virtual bool addFrame(const QImage &frame) = 0;
    virtual bool finish() = 0;
    virtual bool isOpen() const = 0;
    virtual int frameCount() const = 0;
    virtual QString errorString() const = 0;
};

// What LoopDecoder promises, done with libav.
class Decoder
{
public:
    virtual ~Decoder() = default;
    virtual bool open(const QString &path, QSize outputSize) = 0;
    virtual bool isOpen() const = 0;
    virtual QImage nextFrame() = 0;
    virtual double frameRate() const = 0;
    virtual QSize outputSize() const = 0;
    virtual int restarts() const = 0;
    virtual QString errorString() const = 0;
};

// The module's table, returned by its one exported function.
struct Entry
{
    int version = 0;
    std::unique_ptr<Encoder> (*makeEncoder)() = nullptr;
    std::unique_ptr<Decoder> (*makeDecoder)() = nullptr;
};

// The name of that function: `const Entry *velbo_media_entry()`.
inline constexpr const char *entrySymbol = "velbo_media_entry";
using EntryFunction = const Entry *(*)();

} // namespace MediaEngine
