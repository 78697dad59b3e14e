#pragma once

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

    // The desktop's service for this executable under this build's identifier.
    static std::unique_ptr<LoginItemService> createNative();
};
