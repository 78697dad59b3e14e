#pragma once

#include "VelboButtonStyle.h"

#include <QMessageBox>
#include <QString>

// A message box of the windows' look: their ground in the desktop's light or
// dark, their type, and their capsule buttons. Non-modal and kept above
// other windows; deleted when closed.
namespace WindowMessageBox {

QMessageBox *create(const QString &title, const QString &text);

// A capsule button in `box`. The prominent one is the default: the box
// opens with the focus on it, and Return and Enter press it while no other
// button has the focus; a focused button takes them itself.
VelboButtonStyle *addButton(QMessageBox &box, const QString &title, QMessageBox::ButtonRole role, bool prominent);

// The warning sign beside the title, for a box that tells of something that
// went wrong: drawn in the box's text colour, in light and in dark.
void showWarningSign(QMessageBox &box);

// The pixel sizes of the title and the text.
inline constexpr int titleSize = 15;
inline constexpr int textSize = 13;
inline constexpr int signSide = 32;

} // namespace WindowMessageBox
