#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <optional>

// An empty settings home (XDG_CONFIG_HOME) of the test's own, made anew for
// each test function so that nothing one case stores reaches the next.
class ConfigHome
{
public:
    // False when no temporary folder could be made.
    bool reset()
    {
        m_dir.emplace();
        if (!m_dir->isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
        return true;
    }

    QString path() const { return m_dir->path(); }

private:
    std::optional<QTemporaryDir> m_dir;
};
