#pragma once

#include "OverlayScene.h"

#include <QImage>
#include <QPointF>

// The soft shadow a picture casts, made once with the picture: its alpha
// blurred and tinted black, moved by an offset. Safe on any thread.
namespace ShadowPicture {

// `blur` and `offset` in points (y up), turned into the picture's pixels by
// its devicePixelRatio. A null picture gives a shadow without an image.
OverlayScene::Shadow make(const QImage &picture, double blur, QPointF offset, double opacity);

} // namespace ShadowPicture
