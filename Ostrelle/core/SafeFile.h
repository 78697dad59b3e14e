#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The one way the program writes a file of its own making. What stands at
// the path decides:
// - a regular file, a new path, or what a link of our own (one owned by this
//   user or by root) leads to is replaced atomically: a temporary sibling
//   renamed over it once complete, so a failure leaves what was there;
// - a device, FIFO or socket is written through, never replaced by a file
//   (a FIFO without a reader is not waited for);
// - a folder, a link owned by another user, and a link (even root's) to a
//   file of another user's are refused.
// Each failure is logged once, with the path and the reason.
namespace SafeFile {

enum class Kind {
    newPath,
    regular,
    special, // device, FIFO or socket
    folder,
    refused, // a link of another user's or to another user's file, or a path that cannot be looked at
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
// The same, the file made or left with these permissions (a private file of
// a private folder: 0600).
bool replace(const QString &path, const QByteArray &bytes, QFile::Permissions permissions, QString *reason);

// One line for a failed write: "could not write <path>: <reason>".
void reportFailure(const QString &path, const QString &reason);

// What stands at `path` itself (a link is not followed) when that is not a
// regular file: "a link", "a folder", "a FIFO", "a socket"…; none when a
// regular file or nothing is there.
std::optional<QString> otherThanFile(const QString &path);

// Makes the folder and its parents, following the links at its end as
// write() does (ours and root's, never another user's). False with the
// reason; nothing is logged.
bool makeFolder(const QString &path, QString *reason);
// The same, logging a failure in one line: "could not create the folder
// <path>: <reason>".
bool makeFolder(const QString &path);

// A file name's bytes as text and back, without loss: valid UTF-8 reads as
// usual, and each byte of a sequence that is no UTF-8 stands for itself as a
// lone low surrogate (U+DC80 + byte), which no decoded text holds. Qt's own
// decodeName() would put U+FFFD in its place, so that two such names meet
// in one file. Every path this namespace hands to the system goes through
// encodeName().
QString decodeName(const QByteArray &bytes);
QByteArray encodeName(const QString &path);

// A path as a log line shows it: as it is, or, when it holds a line break
// or another control character, in double quotes with those escaped (\n,
// \t, \xNN, and \\ and \" inside the quotes), so it never splits the line.
QString shown(const QString &path);

} // namespace SafeFile
