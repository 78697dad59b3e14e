/*
 * Encodes an image as PNG in memory and passes the finished bytes to write(), so a failed encoding
 * leaves the path untouched.
 */
#include "SafePng.h"

#include "FileLog.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QImage>

namespace SafeFile {

bool writePng(const QString &path, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        qCWarning(lcFiles).noquote() << "could not encode the picture for" << shown(path);
        return false;
    }
    return write(path, png);
}

} // namespace SafeFile
