#pragma once

#include "canvas/Path.h"

#include <QPainterPath>
#include <QTransform>

// Internal to the drawing layer: shapes mapped into device pixels with their
// curves replaced by lines. Qt flattens a curve against a fixed threshold in
// the coordinates it is given, which for the small curves of a drawing in
// metres costs hundreds of segments per corner (and as much again when
// stroking); flattened here, in pixels, a curve takes the few segments its
// bend needs.
namespace Canvas::Flatten {

// How far, in device pixels, a flattened curve may stray from the true one:
// far below what antialiasing can show.
inline constexpr double tolerance = 1.0 / 32;

// The path mapped through t, curves flattened; non-zero winding.
QPainterPath path(const Path &path, const QTransform &t);
QPainterPath path(const QPainterPath &path, const QTransform &t);

// The path mapped through an affine t with its curves kept (quadratics
// become cubics).
QPainterPath mapped(const Path &path, const QTransform &t);

} // namespace Canvas::Flatten
