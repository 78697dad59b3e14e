#pragma once

#include "BoardPlacement.h"
#include "HoverLayout.h"
#include "OverlayPictures.h"

#include <QRectF>
#include <QString>

#include <algorithm>

// What of the board, standing where `in` puts it, and of the controls that
// show around it falls off its screen: empty when all of it is on it, else
// a description for a failure's message. `in` has a geometry.
inline QString offScreen(const BoardPlacement::Inputs &in)
{
    const QRectF screen(QPointF(0, 0), in.geometry->screen.frame.size());
    const QRectF board(BoardPlacement::boardOrigin(in), BoardPlacement::boardSize(in));
    const HoverLayout::BoardFrame frame{board.topLeft(), BoardPlacement::boardZoom(in),
                                        BoardPlacement::naturalHeight(in.rows)};
    const HoverLayout::ButtonPlaces places = HoverLayout::placeButtons(frame, false, screen.size(), true);
    // The dim pill as wide as it gets, in either language.
    const double dimWidth = std::max(OverlayPictures::dimButtonWidth(QStringLiteral("Dim")),
                                     OverlayPictures::dimButtonWidth(QStringLiteral("Ztlumit")));
    const QRectF controls = HoverLayout::controlsArea(board, places, dimWidth, 0, 0);
    if (screen.contains(controls))
        return {};
    const auto text = [](const QRectF &r) {
        return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    return QStringLiteral("board %1 with its controls %2 off the screen %3")
        .arg(text(board), text(controls), text(screen));
}
