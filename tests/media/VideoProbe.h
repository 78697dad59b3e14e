#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Reads back an MP4 file the way a player would, through libavformat and
// libavcodec, for tests of what the encoder wrote.
namespace VideoProbe {

struct Info
{
    QString codec;       // "h264"
    QString profile;     // "High"
    QString pixelFormat; // "yuv420p"
    QSize size;
    double framesPerSecond = 0;
    QString colorPrimaries; // "bt709"
    QString colorTransfer;
    QString colorSpace;
    QString colorRange; // "tv" for limited range
    int packets = 0;
    // Presentation indices of the key frames, in order.
    QList<int> keyFrames;
    // The file's top-level boxes in order ("ftyp", "moov", "mdat", ...).
    QStringList boxes;
};

// Nothing when the file cannot be opened or holds no video stream; error
// says why.
std::optional<Info> probe(const QString &path, QString *error);

// Decodes the whole stream and returns the frames at the wanted presentation
// indices as RGB32 (converted with the matrix of the stream's colour tags);
// count receives the number of frames decoded.
QMap<int, QImage> decode(const QString &path, const QList<int> &wanted, int *count, QString *error);

// Peak signal-to-noise ratio over the colour channels in dB (infinity for
// equal pictures); both are read as opaque RGB.
double psnr(const QImage &a, const QImage &b);

} // namespace VideoProbe
