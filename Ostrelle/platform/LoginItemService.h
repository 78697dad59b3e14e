#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Opening the application at login, as the desktop keeps it.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;

    // Whether the desktop starts this application at login.
    virtual bool isEnabled() const = 0;
    // Switches it; the reason on failure, none on success.
    virtual std::optional<QString> setEnabled(bool on) = 0;
    // At start: a login item of ours that is on but starts a copy that was
    // moved, replaced by an update or is a versioned copy is made to start
    // this install. The reason on failure.
    virtual std::optional<QString> renew() { return std::nullopt; }

    // Who is to be started at login: the application's identifier (its
    // settings domain), its display name, and the program as the file system
    // spells it (bytes, not always UTF-8).
    struct Program
    {
        QString configHome; // $XDG_CONFIG_HOME, or ~/.config
        QString identifier;
        QByteArray path;
        QString name;
    };

    // The desktop's service for `program`.
    static std::unique_ptr<LoginItemService> createNative(const Program &program);
};
