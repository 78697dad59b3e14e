#pragma once

#include "WindowPalette.h"

#include <QColor>
#include <QPainterPath>

class QPainter;

// The ring a control with the keyboard focus draws along its own outline:
// 2 points wide just inside it, in the accent, or in the on-accent colour
// where the control is filled with the accent, so it stays visible on
// every ground in both palettes.
namespace FocusRing {

constexpr double width = 2;

QColor colour(const WindowPalette &palette, bool onAccentFill);
// `shape`: the control's outline, whose inside the ring follows.
void paint(QPainter &painter, const QPainterPath &shape, const QColor &colour);
// A capsule or rounded rectangle `rect` with corner `radius`.
void paint(QPainter &painter, const QRectF &rect, double radius, const QColor &colour);

} // namespace FocusRing
