#include "SafePng.h"

#include "SafeFile.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPngFiles, "velbo.data.files")
} // namespace

namespace SafeFile {

bool writePng(const QString &path, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        qCWarning(lcPngFiles).noquote() << "could not encode the picture for" << path;
        return false;
    }
    return write(path, png);
}

} // namespace SafeFile
