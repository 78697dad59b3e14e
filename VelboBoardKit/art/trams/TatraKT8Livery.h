#pragma once

namespace TatraKT8 {

// The identifier ending in "_brno" picks the Brno livery.
enum class Livery { standard, brno };

} // namespace TatraKT8
