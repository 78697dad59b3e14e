#pragma once

#include "Binding.h"
#include "Defaults.h"
#include "SettingsActions.h"
#include "SettingsView.h"

#include <optional>

// The settings view with every row it can show (an installed copy, the login
// item on), its values fixed and its writes dropped: for pictures and fits.
inline SettingsActions stillSettingsActions(bool boardMoved)
{
    SettingsActions actions;
    actions.boardSize = Binding<int>{[] { return 1; }, [](int) {}};
    actions.runsOnScreenEdge = Binding<bool>{[] { return false; }, [](bool) {}};
    actions.showsInTaskbar = Binding<bool>{[] { return true; }, [](bool) {}};
    actions.boardRows = Binding<int>{[] { return 4; }, [](int) {}};
    actions.showsVehicles = Binding<bool>{[] { return true; }, [](bool) {}};
    actions.staysOnDesktop = Binding<bool>{[] { return false; }, [](bool) {}};
    actions.isBoardMoved = boardMoved;
    return actions;
}

inline SettingsView::Services stillSettingsServices(const QString &domain, std::optional<QString> version)
{
    SettingsView::Services services{Defaults(domain), {}, std::nullopt, {}, std::move(version)};
    services.loginItem = Binding<bool>{[] { return true; }, [](bool) {}};
    return services;
}
