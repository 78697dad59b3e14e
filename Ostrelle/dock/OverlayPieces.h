#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

#include <vector>

// Geometry of the overlay's pieces: where pointer input goes by window
// rectangles, the overlay maps one small window per group of what it draws
// instead of one over the whole screen. Rectangles are top-down points in the
// overlay's window.
namespace OverlayPieces {

// The whole points a picture drawn into `topDown` covers, as the scene draws
// it: copied onto whole pixels where it maps one to one, so that its size
// stays the same wherever it stands and a moving sprite's piece only moves.
QRect drawnRect(const QRectF &topDown);

// The part of the desktop the pieces of an overlay over `screen` may cover:
// the screen, stretched past each edge that no screen of `screens` lies
// beyond by as much again, so that a sprite crossing that edge keeps its
// piece's size and the piece only moves. Global coordinates.
QRect reach(const QRect &screen, const QList<QRect> &screens);

// The rectangles with every overlapping group joined into its bounding
// rectangle, until none overlap; empty ones dropped.
QList<QRect> merged(QList<QRect> rects);

// Which of the pieces now at `current` (hidden ones marked false in
// `shown`) each rectangle of `wanted` goes to: the index of a piece, or -1
// for a new one. A piece already there stays; one of the same size is moved
// rather than one resized; a shown piece rather than a hidden one.
std::vector<int> assign(const QList<QRect> &wanted, const QList<QRect> &current, const QList<bool> &shown);

} // namespace OverlayPieces
