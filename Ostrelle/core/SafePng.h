#pragma once

#include <QString>

class QImage;

namespace SafeFile {

// The image encoded as PNG, then written as SafeFile::write does: whole or
// not at all. False when nothing was written.
bool writePng(const QString &path, const QImage &image);

} // namespace SafeFile
