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

// An archive announced above what any release has.
QString tooLarge(qint64 bytes);

// `reason`, then the system's own words about it when there are any.
QString withDetail(const QString &reason, const QString &detail);

} // namespace UpdateTexts
