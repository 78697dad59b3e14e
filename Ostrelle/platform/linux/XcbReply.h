#pragma once

#include <cstdlib>
#include <memory>

namespace X11 {

// Frees an xcb reply (malloc'd by libxcb) when it goes out of scope.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace X11
