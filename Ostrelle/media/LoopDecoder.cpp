/*
 * Forwards each call to an engine obtained from MediaModule. Until open() has run there is no
 * state, and after a failed load there is state without an engine, so the getters test for both
 * and fall back to neutral values such as 25 frames per second or a null picture.
 */
#include "LoopDecoder.h"

#include "MediaModule.h"

// The work is the media module's; this front loads it on the first open().
struct LoopDecoder::Private
{
    std::unique_ptr<MediaEngine::Decoder> engine;
    QString error; // when no engine could be had
};

LoopDecoder::LoopDecoder() = default;
LoopDecoder::~LoopDecoder() = default;

bool LoopDecoder::open(const QString &path, QSize outputSize)
{
    // Fresh state for each open(): an earlier engine and its error are dropped before the new file
    // is tried.
    d = std::make_unique<Private>();
    d->engine = MediaModule::makeDecoder();
    if (!d->engine) {
        d->error = MediaModule::problem().value_or(QString());
        return false;
    }
    return d->engine->open(path, outputSize);
}

bool LoopDecoder::isOpen() const
{
    return d && d->engine && d->engine->isOpen();
}

QImage LoopDecoder::nextFrame()
{
    return isOpen() ? d->engine->nextFrame() : QImage();
}

double LoopDecoder::frameRate() const
{
    return d && d->engine ? d->engine->frameRate() : 25;
}

QSize LoopDecoder::outputSize() const
{
    return d && d->engine ? d->engine->outputSize() : QSize();
}

int LoopDecoder::restarts() const
{
    return d && d->engine ? d->engine->restarts() : 0;
}

QString LoopDecoder::errorString() const
{
    if (!d)
        return {};
    return d->engine ? d->engine->errorString() : d->error;
}
