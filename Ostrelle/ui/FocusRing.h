#pragma once

#include "WindowPalette.h"

#include <QColor>
#include <QPainterPath>

class QPainter;
class QWidget;

// The ring a control with the keyboard focus draws along its own outline:
// 2 points wide just inside it, in the accent, or in the on-accent colour
// where the control is filled with the accent, so it stays visible on
// every ground in both palettes. A control whose outline is the accent
// itself (an on switch) draws it around the outline instead.
namespace FocusRing {

constexpr double width = 2;
// Between a control's outline and a ring drawn around it.
constexpr double gap = 1.5;
// How far a ring drawn around a control reaches past its outline.
constexpr double outset = gap + width;

QColor colour(const WindowPalette &palette, bool onAccentFill);
// Whether `control` shows its ring: it has the focus and the keyboard has
// moved the focus in its window (Tab, Backtab, arrows, a shortcut) since the
// window opened or was last clicked, as the styles decide it. A window's
// first focus on opening, and a click, show none.
bool shows(const QWidget &control);
// `shape`: the control's outline, whose inside the ring follows.
void paint(QPainter &painter, const QPainterPath &shape, const QColor &colour);
// A capsule or rounded rectangle `rect` with corner `radius`.
void paint(QPainter &painter, const QRectF &rect, double radius, const QColor &colour);
// Around the rounded rectangle `rect`, `gap` away from it and `outset` past it.
void paintAround(QPainter &painter, const QRectF &rect, double radius, const QColor &colour);

} // namespace FocusRing
