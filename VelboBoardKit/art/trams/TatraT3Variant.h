#pragma once

#include <QList>

namespace TatraT3 {

// The T3 consists the fleets run; the family table picks one from the identifier.
enum class Variant { rp, plf, classic, dvc, brno };

// The cars of a consist, rear car first. The family table needs only their
// number, for the length of the picture.
inline QList<Variant> cars(Variant variant)
{
    switch (variant) {
    case Variant::rp:
        return {Variant::rp, Variant::rp};
    case Variant::plf:
        return {Variant::rp, Variant::plf};
    case Variant::classic:
        return {Variant::classic};
    case Variant::dvc:
        return {Variant::dvc, Variant::dvc};
    case Variant::brno:
        return {Variant::brno, Variant::brno};
    }
    return {variant};
}

} // namespace TatraT3
