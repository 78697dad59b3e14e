#pragma once

#include <QString>

// The texts of the update check and the updater that more than one place
// shows, in the user's language.
namespace UpdateTexts {

struct Message
{
    QString title;
    QString text;
    bool failure = false; // something went wrong: shown with the warning sign
};

// The feed could not be reached or read.
Message checkFailed();
// Nothing newer than `version`.
Message upToDate(const QString &version);
// The feed answered, but what it says of newer versions cannot be used.
Message unusable();

// The title of the box that says why an update was not installed.
QString notInstalled();

// An archive announced above what any release has; `bytes` as the feed
// wrote it, which may lie beyond any integer.
QString tooLarge(double bytes);

// Why files could not be written in `folder`, from the system's error
// number: a full disk or quota, a size the file system refuses, no right to
// write there; `otherwise` for any other number.
QString cannotWrite(int error, const QString &folder, const QString &otherwise);

// `reason`, for the user; the system's or a tool's own words about it, in
// whatever language they come, go to the log beside it.
QString logged(const QString &reason, const QString &detail);

} // namespace UpdateTexts
