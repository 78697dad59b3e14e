#pragma once

#include "LoginItemService.h"

#include <QList>

// A login item in memory: records every switch and fails when told to.
class FakeLoginItemService final : public LoginItemService
{
public:
    bool enabled = false;
    std::optional<QString> failure; // the reason every switch fails with
    QList<bool> calls;

    bool isEnabled() const override { return enabled; }
    std::optional<QString> setEnabled(bool on) override
    {
        calls.append(on);
        if (failure)
            return failure;
        enabled = on;
        return std::nullopt;
    }
};
