#pragma once

#include <QString>

#include <optional>

namespace JsonDecoder {
class Node;
}

// What the service knows of the vehicle of a trip.
struct VehicleInfo
{
    struct Profile
    {
        std::optional<QString> vehicleModel;

        static Profile decode(const JsonDecoder::Node &node);
        bool operator==(const Profile &) const = default;
    };

    std::optional<QString> vehicleVisualFamily; // a family table identifier
    std::optional<QString> vehicleRegistrationNumber;
    std::optional<Profile> vehicleProfile;
    std::optional<QString> vehicleId;
    std::optional<QString> theme; // "christmas" is acted on

    static VehicleInfo decode(const JsonDecoder::Node &node);
    bool operator==(const VehicleInfo &) const = default;
};
