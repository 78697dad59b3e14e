#pragma once

#include "WindowPalette.h"

class QMenu;
class QObject;

// The windows' look on a menu that Qt draws itself (the tray's, where the
// panel docks the icon): their palette, so the menu is light or dark with the
// windows and a hovered row is drawn in the accent, and their type; items
// that can be checked show their box or circle outlined at 3:1 also while
// unchecked.
namespace MenuLook {

void apply(QMenu &menu, const WindowPalette &palette);

// The desktop's light or dark now, asked again each time the menu is about to
// show, so a change of the desktop's choice reaches the menu.
void followSystem(QMenu &menu);

// Every menu that pops up from a window in the windows' palette (a text
// field's own menu) takes that window's palette, light or dark, and the
// menus' type. Installed once on the application.
void followWindows(QObject &application);

// The pixel size of the rows' text.
inline constexpr int textSize = 14;

} // namespace MenuLook
