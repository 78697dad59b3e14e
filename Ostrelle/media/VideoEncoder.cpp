#include "VideoEncoder.h"

#include "MediaModule.h"

// The work is the media module's; this front loads it on the first open().
struct VideoEncoder::Private
{
    std::unique_ptr<MediaEngine::Encoder> engine;
    QString error; // before an engine exists
};

VideoEncoder::VideoEncoder()
    : d(std::make_unique<Private>())
{
}

// The engine removes an unfinished file as it goes.
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::open(const QString &path, const Settings &settings)
{
    if (!d->engine)
        d->engine = MediaModule::makeEncoder();
    if (!d->engine) {
        d->error = MediaModule::problem().value_or(QString());
        return false;
    }
    return d->engine->open(path, settings);
}

bool VideoEncoder::addFrame(const QImage &frame)
{
    if (!d->engine) {
        if (d->error.isEmpty())
            d->error = QStringLiteral("not open");
        return false;
    }
    return d->engine->addFrame(frame);
}

bool VideoEncoder::finish()
{
    if (!d->engine) {
        if (d->error.isEmpty())
            d->error = QStringLiteral("not open");
        return false;
    }
    return d->engine->finish();
}

bool VideoEncoder::isOpen() const
{
    return d->engine && d->engine->isOpen();
}

int VideoEncoder::frameCount() const
{
    return d->engine ? d->engine->frameCount() : 0;
}

QString VideoEncoder::errorString() const
{
    return d->engine ? d->engine->errorString() : d->error;
}
