#pragma once

namespace BusSorICN95 {

// The identifier ending in "_brno" picks the Brno livery.
enum class Livery { standard, brno };

} // namespace BusSorICN95
