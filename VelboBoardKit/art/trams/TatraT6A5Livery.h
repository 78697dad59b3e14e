#pragma once

namespace TatraT6A5 {

// The identifier ending in "_brno" picks the Brno livery.
enum class Livery { standard, brno };

} // namespace TatraT6A5
