#pragma once

#include <functional>

// A two-way link to a value that lives elsewhere: read through get, written
// through set, both on the main thread. An empty side reads a default value
// and writes nothing.
template<typename T>
struct Binding
{
    std::function<T()> get;
    std::function<void(T)> set;

    T value() const { return get ? get() : T{}; }
    void write(T v) const
    {
        if (set)
            set(std::move(v));
    }

    // A binding over a plain variable that outlives it.
    static Binding over(T &variable)
    {
        return {[&variable] { return variable; }, [&variable](T v) { variable = std::move(v); }};
    }
};
