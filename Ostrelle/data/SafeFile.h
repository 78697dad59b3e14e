#pragma once

#include <QByteArray>
#include <QString>

// Writing a tool's output file. Over a regular file or a new path the write is
// atomic: a temporary file renamed over the target, so a failed write leaves
// what was there. A device, FIFO or socket (/dev/stdout, a pipe) is written
// in place, never replaced by a file; a directory is refused.
namespace SafeFile {

// False when nothing or not everything was written.
bool write(const QString &path, const QByteArray &bytes);

} // namespace SafeFile
