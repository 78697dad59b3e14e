#pragma once

#include "LoginItemService.h"

#include <QByteArray>
#include <QString>

// Opening at login on a freedesktop desktop: the autostart entry
// <config>/autostart/<identifier>.desktop with a plain Exec line (no D-Bus
// activation) naming the program. The entry is ours when its Exec is one
// argument naming a program of our executable's name: any copy of ours,
// also one since moved or updated. Ours is on unless the desktop was told to
// skip it (Hidden=true, X-GNOME-Autostart-enabled=false). Only a regular
// file that is ours is ever replaced (atomically) or removed: someone else's
// entry of that name, a link, a FIFO or a folder there stays as it is.
class XdgAutostartEntry final : public LoginItemService
{
public:
    // `configHome` is $XDG_CONFIG_HOME (or ~/.config); `program` the path the
    // entry is to start, as the file system spells it (bytes, not always
    // UTF-8): the install's stable path (ProgramPath::stable).
    XdgAutostartEntry(QString configHome, QString identifier, QByteArray program, QString name);

    QString filePath() const;

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool on) override;
    std::optional<QString> renew() override;

    // The entry's text for `execValue`.
    QByteArray entryText(const QString &execValue) const;

private:
    enum class Found { nothing, ours, foreign, link, notAFile };
    struct Entry
    {
        Found found = Found::nothing;
        QByteArray program;   // what an entry of ours starts
        bool skipped = false; // Hidden or X-GNOME-Autostart-enabled=false
        QString what;         // for a path that is no file: what it is
    };
    Entry read() const;
    std::optional<QString> write() const;

    QString m_configHome;
    QString m_identifier;
    QByteArray m_program;
    QString m_name;
};
