#pragma once

#include "OverlayScene.h"
#include "VehicleMotion.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// One vehicle on screen: its pictures, drawn once when it was spawned, and
// the sprites that show them.
struct TramRun
{
    QString id;
    OverlayScene::LayerID layer = 0;
    // Doors 0, 0.25, 0.5, 0.75 and 1 open, facing left.
    QList<QImage> frames;
    // Picture width at vehicle scale 1, in points.
    double length = 0;
    // The vehicle scale the pictures were drawn for; the sprite is scaled by
    // the present scale over this one.
    double drawnScale = 1;
    std::optional<OverlayScene::LayerID> badge;
    std::optional<VehicleMotion::DelayNotice> badgeNotice;
    std::optional<QList<QImage>> greyFrames;
    bool shownGrey = false;
    int shownFrame = 0;
    // The twinkle frames of the Christmas light strings, when it has any.
    QList<QImage> lights;
    std::optional<OverlayScene::LayerID> lightsLayer;
    int shownLights = -1;
    QString title;
    QString detail;
    // It has reached its stop (or is crossing in view): no longer waiting.
    bool cameIn = false;
};
