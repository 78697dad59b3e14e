#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>

// The tray's symbols as pictures. A panel that draws pixmaps as they are may
// be light or dark, and which it is cannot be known (a StatusNotifier host
// does not say): the symbol is dark ink in a light halo, so one of the two
// stands out on any ground. Panels that recolour a named symbolic icon take
// the mask instead and paint it in their own text colour.
namespace TrayGlyph {

// `path` is on a 16-unit grid, y down, with a unit of room on every side for
// the halo.
QImage picture(const QPainterPath &path, int side);
// GTK's symbolic PNG ("NAME.symbolic.png"): black, the coverage in alpha.
QImage symbolicMask(const QPainterPath &path, int side);

inline const QColor ink = QColor(0x20, 0x21, 0x24);
inline const QColor halo = QColor(0xf6, 0xf6, 0xf6);

} // namespace TrayGlyph
