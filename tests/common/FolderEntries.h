#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <dirent.h>

// The names in `folder`, as bytes (a name need not be UTF-8), sorted; none
// when it cannot be read.
inline QList<QByteArray> entriesOf(const QByteArray &folder)
{
    QList<QByteArray> found;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                found.append(name);
        }
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Removes `folder` and all below it. QDir, and so QTemporaryDir, cannot spell
// a name that is no UTF-8 and would leave it behind in the system's temp folder.
inline void removeTree(const QByteArray &folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder.toStdString(), ignored);
}
