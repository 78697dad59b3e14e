/*
 * Installs a release folder by copying it next to its final place and then swapping folders by
 * rename. install() drives the steps and reaches the copy and the Trash through two replaceable
 * functions, which system() fills with the real ones; both must be set before install() is called.
 * Failures of the copy and the renames come back as text in the Result.
 */
#include "ReleaseMove.h"

#include "HomeTrash.h"
#include "SafeFile.h"
#include "ShellLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Paths as the file system spells them: a name in bytes that are no UTF-8
// keeps them (SafeFile::encodeName).
fs::path native(const QString &path)
{
    return fs::path(SafeFile::encodeName(path).toStdString());
}

QString fromNative(const fs::path &path)
{
    return SafeFile::decodeName(QByteArray::fromStdString(path.string()));
}

fs::path sibling(const fs::path &folder, const QString &name, const char *what)
{
    // The leading dot hides the folder and the random id keeps it apart from leftovers of an
    // earlier run: velbo-1.4.0 becomes .velbo-1.4.0.partial- and 32 hex digits. Staying in the
    // same folder lets the later renames work without copying.
    return folder
        / native(
               QStringLiteral(".%1.%2-%3").arg(name, QLatin1String(what), QUuid::createUuid().toString(QUuid::Id128)));
}

} // namespace

ReleaseMove ReleaseMove::system()
{
    ReleaseMove move;
    move.moveToTrash = [](const QString &path) {
        QString why;
        if (HomeTrash::move(path, &why))
            return true;
        qCWarning(lcRelocation) << "not moved to the Trash:" << why;
        return false;
    };
    move.copyTree = [](const QString &from, const QString &to, QString *error) {
        std::error_code ec;
        // Links inside the release are recreated as links instead of being replaced by what they
        // point to.
        fs::copy(native(from), native(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec && error)
            *error = QString::fromStdString(ec.message());
        return !ec;
    };
    return move;
}

ReleaseMove::Result ReleaseMove::install(const QString &source, const QString &installFolder, const QString &name) const
{
    Result result;
    // fileName() of /tmp/velbo-1.4.0/ would be empty, so cleanPath drops the trailing slash first.
    const QString folderName = name.isEmpty() ? QFileInfo(QDir::cleanPath(source)).fileName() : name;
    const fs::path folder = native(QDir::cleanPath(installFolder));
    const fs::path destination = folder / native(folderName);
    result.destination = fromNative(destination);

    // Into itself or below itself a copy would never end.
    const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString into = QDir::cleanPath(QFileInfo(installFolder).absoluteFilePath());
    // The added slash keeps /opt/velbo-old from counting as inside /opt/velbo. The last test
    // catches a release that already sits at its destination, which would otherwise be set aside
    // and replaced by its own copy.
    if (into == from || into.startsWith(from + u'/') || result.destination == from) {
        result.error = QStringLiteral("the install folder is the release folder or inside it");
        return result;
    }

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = QString::fromStdString(ec.message());
        return result;
    }
    const fs::path partial = sibling(folder, folderName, "partial");
    if (!copyTree(source, fromNative(partial), &result.error)) {
        fs::remove_all(partial, ec);
        return result;
    }

    fs::path aside;
    // symlink_status looks at the name itself, so a dangling link in this place is set aside too.
    // The step is needed because a rename cannot put a folder over one that has contents.
    if (fs::exists(fs::symlink_status(destination))) {
        aside = sibling(folder, folderName, "old");
        fs::rename(destination, aside, ec);
        if (ec) {
            result.error = QString::fromStdString(ec.message());
            fs::remove_all(partial, ec);
            return result;
        }
    }
    fs::rename(partial, destination, ec);
    if (ec) {
        result.error = QString::fromStdString(ec.message());
        // The undo steps get their own error code; the reason reported stays that of the failed
        // rename.
        std::error_code ignored;
        if (!aside.empty())
            fs::rename(aside, destination, ignored);
        fs::remove_all(partial, ignored);
        return result;
    }
    // The new copy is in place from here on, so trouble with the Trash goes into leftOver and does
    // not make the install a failure.
    result.ok = true;
    if (!aside.empty() && !moveToTrash(fromNative(aside))) {
        result.leftOver = fromNative(aside);
        qCWarning(lcRelocation) << "the replaced copy could not go to the Trash; it stays at" << result.leftOver;
    }
    return result;
}
