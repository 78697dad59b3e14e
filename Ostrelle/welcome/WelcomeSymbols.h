#pragma once

#include <QPainterPath>
#include <QRectF>

// The onboarding's own glyphs, drawn as paths fitted into the largest square
// centred in `box`: the Back chevron, and the phone and
// watch that stand in for their pictures when those are missing.
namespace WelcomeSymbols {

// Outlines to be stroked (round caps) at about a tenth of the box.
QPainterPath chevronLeft(const QRectF &box);
QPainterPath phone(const QRectF &box);
QPainterPath watch(const QRectF &box);

} // namespace WelcomeSymbols
