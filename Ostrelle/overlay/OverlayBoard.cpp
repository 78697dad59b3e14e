/*
 * Draws a sign's picture for the board's current mode, then sets it on the layer with its bounds
 * and scale.
 */
#include "OverlayBoard.h"

#include "OverlayPictures.h"

void OverlayBoard::drawSign(OverlayScene &scene, OverlayScene::LayerID layer, const QString &text, const QColor &colour,
                            const QString &detail) const
{
    const double zoom = isFullScreen() ? 1.5 : 1;
    // Backing scale 2 in full screen draws at 3, so the layer's 1.5 enlargement below doesn't blur
    // the picture.
    const OverlayPictures::Sign sign = OverlayPictures::sign(text, colour, detail, backingScale() * zoom);
    scene.modify(layer, [&](OverlayScene::Layer &l) {
        l.anchor = QPointF(0.5, 0);
        l.bounds = sign.bounds;
        l.image = sign.image;
        l.imageRect = sign.imageRect;
        l.scale = zoom;
    });
}
