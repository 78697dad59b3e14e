#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the update wrapper asks of the updater underneath: a session that may
// be running, a silent probe for update information, the user's check with
// the updater's own dialog, and two reports back.
class UpdateFramework
{
public:
    enum class Cycle { probe, userCheck, background };

    struct Error
    {
        QString domain;
        int code = 0;
        QString message;
    };
    static inline const QString errorDomain = QStringLiteral("velbo.updater");
    // The updater's own answer that there is nothing newer.
    static constexpr int noUpdateFound = 1001;
    // The feed was read, but the entries that may be newer cannot be used.
    static constexpr int unusableInformation = 1002;

    virtual ~UpdateFramework() = default;

    virtual bool sessionInProgress() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Looks for update information, showing nothing.
    virtual void checkForUpdateInformation() = 0;
    // The user's check: the updater's own dialog shows what it finds.
    virtual void checkForUpdates() = 0;

    std::function<void()> onValidUpdateFound;
    std::function<void(Cycle, const std::optional<Error> &)> onCycleFinished;
};
