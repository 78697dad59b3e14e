#pragma once

#include "DockGeometry.h"
#include "OverlayScene.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class OverlayWindow;

// The board as the overlay's parts around it see it: its window, the screen
// it stands on, where it is and in which mode. The controller keeps it; the
// parts only read it.
class OverlayBoard
{
public:
    virtual ~OverlayBoard() = default;

    // None before the controller has built it.
    virtual OverlayWindow *window() const = 0;
    // The screen and dock the board was last laid out on.
    virtual const std::optional<DockGeometry> &geometry() const = 0;
    virtual bool isVisible() const = 0;
    virtual bool isFullScreen() const = 0;
    // Where the board stands in the window, y up.
    virtual QRectF frame() const = 0;
    // Pixels per point of the board's screen.
    virtual double backingScale() const = 0;
    // The other programs' panels on the board's screen, y up in the window:
    // theirs to take the pointer. None where none is known.
    virtual QList<QRectF> panelFrames() const { return {}; }

    // Makes `layer` a sign (a delay badge, a vehicle's label) drawn for this
    // board's screen; larger in full screen.
    void drawSign(OverlayScene &scene, OverlayScene::LayerID layer, const QString &text, const QColor &colour,
                  const QString &detail) const;
};
