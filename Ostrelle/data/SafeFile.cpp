#include "SafeFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace SafeFile {
namespace {

Q_LOGGING_CATEGORY(lcFiles, "velbo.data.files")

bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Unbuffered: a pipe or a terminal gets every byte before close() returns.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    return file.write(bytes) == bytes.size();
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

bool write(const QString &path, const QByteArray &bytes)
{
    std::error_code error;
    // Follows a symbolic link: its target decides, and the link stays.
    const std::filesystem::file_status status = std::filesystem::status(QFile::encodeName(path).toStdString(), error);
    bool ok = false;
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
        ok = writeAtomically(path, bytes);
        break;
    case std::filesystem::file_type::directory:
        qCWarning(lcFiles).noquote() << "not writing over the folder" << path;
        return false;
    case std::filesystem::file_type::none: // the status itself could not be had
        break;
    default: // a device, FIFO or socket: replacing it would destroy it
        ok = writeInPlace(path, bytes);
        break;
    }
    if (!ok)
        qCWarning(lcFiles).noquote() << "could not write" << path;
    return ok;
}

} // namespace SafeFile
