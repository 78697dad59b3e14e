#pragma once

#include <QImage>

// The look of a vehicle that is sent back: its colours drained (saturation
// 0.1) and a touch darker (brightness −0.04), contrast and alpha unchanged.
namespace VehicleGreying {

inline constexpr double saturation = 0.1;
inline constexpr double brightness = -0.04;

// Colour controls per pixel on the unpremultiplied colour in linear light
// (Rec. 709 luma weights): the colour is
// mixed towards its luma by `saturation` and `brightness` is added, clamped
// to 0…1. Keeps the picture's size, alpha and devicePixelRatio; a null
// picture gives a null picture.
QImage greyed(const QImage &picture, double saturation = VehicleGreying::saturation,
              double brightness = VehicleGreying::brightness);

} // namespace VehicleGreying
