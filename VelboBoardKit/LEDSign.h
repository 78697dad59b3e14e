#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

// One line of text as a small dot-matrix sign in the LED font, amber by
// default: framed (a dark plate with a margin of dim unlit dots) or bare
// (only the lit dots on transparency).
namespace LEDSign {

const QColor &amber();

// Columns x pitch by rows x pitch points: framed w + 12 by 17 dots, bare w by
// 13, with w the text's width in dots.
QSizeF size(const QString &text, double pitch, bool bare);

// The sign at `scale` pixels per point, each side rounded up to whole pixels;
// a null image for a text without any dots, or when no bitmap can be made.
QImage image(const QString &text, const QColor &color, double pitch, double scale, bool bare);

} // namespace LEDSign
