#pragma once

#include "LoginItemService.h"

#include <QByteArray>
#include <QString>

// Opening at login on a freedesktop desktop: the autostart entry
// <config>/autostart/<identifier>.desktop with a plain Exec line (no D-Bus
// activation). It is on while the entry exists, starts this executable and
// is not Hidden. Written atomically; switched off by removing it.
class XdgAutostartEntry final : public LoginItemService
{
public:
    // `configHome` is $XDG_CONFIG_HOME (or ~/.config); `executable` the
    // program's path as the file system spells it (bytes, not always UTF-8).
    XdgAutostartEntry(QString configHome, QString identifier, QByteArray executable, QString name);

    QString filePath() const;

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool on) override;

    // The Exec value that runs exactly `executable` with no arguments: one
    // double-quoted argument with ", `, $ and \ escaped, % doubled, then the
    // backslashes escaped again as every desktop-file string value is. None
    // for a path that is empty, not valid UTF-8 or holds a control character.
    static std::optional<QString> execValue(const QByteArray &executable);

    // The entry's text for `execValue`.
    QByteArray entryText(const QString &execValue) const;

private:
    QString m_configHome;
    QString m_identifier;
    QByteArray m_executable;
    QString m_name;
};
