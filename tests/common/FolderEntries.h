#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>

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
