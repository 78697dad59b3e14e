#pragma once

#include <QEasingCurve>

#include <chrono>

// A damped spring as motion is given: its response (the period of the
// undamped oscillation, in seconds) and its damping fraction (1: no
// overshoot; below 1 a little). It starts at rest at 0 and settles at 1.
struct Spring
{
    double response = 0.5;
    double damping = 1;

    // The value after `seconds`; 1 from the settling time on.
    double valueAt(double seconds) const;
    // When the spring is within a thousandth of its rest: the animation's length.
    std::chrono::milliseconds settlingTime() const;
    // The value at `progress` (0 … 1) of the settling time: the spring as a
    // timing curve over an animation of that length.
    double progressAt(double progress) const;

    bool operator==(const Spring &) const = default;
};

// The springs the windows move with.
namespace Springs {
// Pages sliding and the step dots.
inline constexpr Spring page{0.42, 0.9};
// A button as it is pressed and let go.
inline constexpr Spring press{0.25, 0.7};

// The spring as an easing curve for an animation of its settling time.
// (QEasingCurve takes a plain function, hence one instance per spring.)
template<Spring spring>
QEasingCurve curve()
{
    QEasingCurve easing;
    easing.setCustomType([](qreal progress) -> qreal { return spring.progressAt(progress); });
    return easing;
}

} // namespace Springs
