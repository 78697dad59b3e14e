#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A seasonal decoration of a vehicle picture; no theme means an undecorated one.
enum class VehicleTheme { christmas };

// The service's text for a theme; any text but the exact raw value is no theme.
inline std::optional<VehicleTheme> vehicleThemeFromRawValue(QStringView raw)
{
    if (raw == u"christmas")
        return VehicleTheme::christmas;
    return std::nullopt;
}

inline QString rawValue(VehicleTheme theme)
{
    switch (theme) {
    case VehicleTheme::christmas:
        break;
    }
    return QStringLiteral("christmas");
}
