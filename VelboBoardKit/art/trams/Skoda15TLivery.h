#pragma once

namespace Skoda15T {

// An identifier containing "silver" picks the silver livery.
enum class Livery { yellow, silver };

} // namespace Skoda15T
