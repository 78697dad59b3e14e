#pragma once

#include <QByteArray>
#include <QString>

// The one way the program writes a file of its own making. What stands at
// the path decides:
// - a regular file, a new path, or what a link of our own (one owned by this
//   user or by root) leads to is replaced atomically: a temporary sibling
//   renamed over it once complete, so a failure leaves what was there;
// - a device, FIFO or socket is written through, never replaced by a file
//   (a FIFO without a reader is not waited for);
// - a folder, and a link owned by another user, are refused.
// Each failure is logged once, with the path and the reason.
namespace SafeFile {

enum class Kind {
    newPath,
    regular,
    special, // device, FIFO or socket
    folder,
    refused, // a link of another user's, or a path that cannot be looked at
};

struct Target
{
    Kind kind = Kind::refused;
    QString path;     // as asked
    QString resolved; // the file that is replaced or written, past our own links
    QString problem;  // why it cannot be written, for a folder or a refused path
    QString what;     // a special file's kind in words: "a FIFO", "a character device"…
};

Target inspect(const QString &path);

// False when nothing or not everything was written.
bool write(const QString &path, const QByteArray &bytes);

// For a writer that makes its file itself (the video encoder seeks in it):
// the folder to work in, on the file system of the file it replaces so the
// final rename is one step; the temporary folder when the target is written
// through. Empty when the target cannot be written at all (already logged).
QString workFolder(const Target &target);
// Puts the finished file at `target`: renamed over it, or its bytes written
// through. The finished file is gone afterwards, whatever happened.
bool place(const QString &finished, const Target &target);

// Replaces the regular file `path` (which is no link), or makes it, in one
// step; for files whose owner has already decided (the settings, the
// autostart entry). False with the reason; nothing is logged.
bool replace(const QString &path, const QByteArray &bytes, QString *reason);

// One line for a failed write: "could not write <path>: <reason>".
void reportFailure(const QString &path, const QString &reason);

} // namespace SafeFile
