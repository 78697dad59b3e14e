#pragma once

#include "Binding.h"
#include "BoardContent.h"
#include "StopPickerModel.h"
#include "StopSearchResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;

// What the shell hands the onboarding: data and actions as values and
// closures; the view never reaches the store or the overlay itself.
struct WelcomeInputs
{
    QList<StopSearchResult> history;
    std::function<BoardContent()> board; // the board now, for four rows
    // The board size (an index into boardSizeNames) and the rows shown.
    Binding<int> boardSize;
    Binding<int> boardRows;
    QStringList boardSizeNames;
    // Opening at login: none in a bare build (no row); the switch writes
    // through setOpensAtLogin.
    std::optional<bool> opensAtLogin;
    std::function<void(bool)> setOpensAtLogin;
    std::function<void(const StopSearchResult &)> onPick;
    std::function<void()> onDone;
    // False only while the window is rendered into a still picture.
    bool animates = true;
    int step = 0; // clamped into 0 … 3
    // Seams for tests: the clock of the rail and the preview (the system's
    // when null), the resource folder (WelcomeResources::folder() when empty).
    Clock *clock = nullptr;
    QString resourceFolder;
    // The step-1 picker's services (the departures client and the desktop's
    // location when empty).
    std::function<StopPickerModel::Services()> pickerServices;
};
