#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <utility>

struct Kit;

// The Solaris Urbino 8.9 LE midibus: white with a red skirt and a black
// window band. Metres from the rear end (x = 0) to the nose (x = 8.95), y up.
namespace BusSolarisUrbino89 {

// Constant-initialised, so drawing threads share it without a lock.
inline constexpr QColor red{216, 18, 31};
inline constexpr QColor white{243, 243, 241};
inline constexpr QColor black{20, 22, 26};

inline constexpr double length = 8.95;
inline constexpr std::array<double, 2> axles{2.8, 6.87};
// Door openings (rear edge, front edge).
inline constexpr std::array<std::pair<double, double>, 2> doors{{{4.10, 5.32}, {7.52, 8.58}}};
inline constexpr std::array<std::pair<double, double>, 4> windows{
    {{0.22, 1.40}, {1.45, 2.85}, {2.90, 4.04}, {5.38, 7.46}}};

void draw(const Kit &kit, const QString &line, const QString &headsign, const std::optional<QString> &fleet,
          double doorsOpen);

// The roof box and pod, before the body.
void roof(const Kit &kit);

} // namespace BusSolarisUrbino89
