#pragma once

#include "Binding.h"

#include <functional>

class QObject;

// What the settings view changes of the board, the vehicles and the
// application, filled by the shell on every opening. A plain value.
struct SettingsActions
{
    Binding<int> boardSize;         // index into the board sizes
    Binding<bool> runsOnScreenEdge; // vehicles run along the screen's edge, not the dock
    Binding<bool> showsInTaskbar;   // the application shows in the taskbar
    Binding<int> boardRows;         // departure rows, in Settings::boardRows' range
    Binding<bool> showsVehicles;
    Binding<bool> staysOnDesktop; // the board lives beneath the windows
    bool isBoardMoved = false;    // the board was dragged away from its place
    std::function<void()> resetBoardPosition;
    // Calls `changed` whenever the board size changes, wherever it is
    // changed, for as long as `context` lives. Empty: nothing is watched.
    std::function<void(QObject *context, std::function<void()> changed)> watchBoardSize;
};
