#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Where the ordinary windows go: inside the free part of their screen (the
// screen less its panels), title bar and border included.
namespace WindowPlacement {

// The free part of the screen the window is on, or opens on.
QRect workArea(const QWidget &window);

// The frame the window manager put around the window; none before it did.
std::optional<QMargins> knownFrameMargins(const QWidget &window);

// The frame as known, or before that a generous title bar and a thin border.
QMargins frameMargins(const QWidget &window);

// The largest content that fits the work area together with its frame.
QSize largestContent(const QWidget &window);

// The top-left corner of a frame of `frame` size centred on `area` and kept
// inside it; when larger than the area, its top-left corner stays inside.
QPoint centredIn(QSize frame, const QRect &area);

// Moves the window so that its frame is centred on its work area.
void centre(QWidget &window);

// Moves the window back inside its work area only when its frame leaves it.
void keepInside(QWidget &window);

// Tests: a work area in place of every screen's free area.
void setWorkAreaForTesting(std::optional<QRect> area);

} // namespace WindowPlacement
