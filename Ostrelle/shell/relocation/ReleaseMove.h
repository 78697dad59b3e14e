#pragma once

#include <QString>

#include <functional>

// Copies a release folder into an install folder without ever leaving the
// destination empty: the copy goes to a temporary sibling first, the copy in
// place (if any) is set aside and the new one renamed in, and only then does
// the old copy go to the Trash. A failure on the way leaves the destination
// as it was.
struct ReleaseMove
{
    // Moves a file or folder to the Trash; false when it cannot. Replaced in tests.
    std::function<bool(const QString &path)> moveToTrash;
    // Copies a folder tree; false (with an error) when it cannot. Replaced in tests.
    std::function<bool(const QString &from, const QString &to, QString *error)> copyTree;

    struct Result
    {
        bool ok = false;
        QString destination; // the installed copy
        QString error;
        // An old copy that was replaced but could not go to the Trash: it stays
        // set aside here.
        QString leftOver;
    };

    // The home trash (HomeTrash) and std::filesystem's recursive copy.
    static ReleaseMove system();

    // Installs `source` as installFolder/`name`; empty: under its own name.
    Result install(const QString &source, const QString &installFolder, const QString &name = {}) const;
};
