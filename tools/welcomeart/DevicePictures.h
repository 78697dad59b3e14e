#pragma once

#include "BoardContent.h"

#include <QImage>
#include <QSizeF>

// The onboarding's pictures of the phone and watch apps: a generic phone and
// watch showing the departure board, and the frames of the phone video (the
// phone's screen with a tram rolling in under the board). Points, y up, two
// pixels per point.
namespace DevicePictures {

inline constexpr double pixelsPerPoint = 2;
inline constexpr QSizeF phoneSize(240, 330);
inline constexpr QSizeF watchSize(200, 290);
// The video is the phone's screen alone; the onboarding rounds its corners.
inline constexpr QSizeF videoSize(240, 320);
inline constexpr int videoFramesPerSecond = 24;
inline constexpr int videoFrames = 6 * videoFramesPerSecond;

BoardContent phoneBoard();
BoardContent watchBoard();

QImage phone();
QImage watch();

// Frame n of the loop: the tram rolls in, opens and shuts its doors and
// leaves, and the loop begins again on an empty rail.
QImage videoFrame(int n);

// Where the tram stands at t seconds: its left edge in points from the
// screen's left and its door opening; none while it is off the screen.
struct TramPose
{
    double x = 0;
    double doors = 0;
};
std::optional<TramPose> tramPose(double t);

} // namespace DevicePictures
