/*
 * Computes the motion of a damped spring from 0 to 1 in closed form, so any moment can be asked
 * for without stepping through the ones before. The settling time ties the parts together: it is
 * the animation's length, and progressAt multiplies by it to get back to seconds for valueAt.
 */
#include "Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double settledWithin = 1e-3;

double angularFrequency(const Spring &spring)
{
    // The floor keeps a response of 0 from dividing by zero.
    return 2 * std::numbers::pi / std::max(1e-3, spring.response);
}

double decayRate(const Spring &spring)
{
    return std::clamp(spring.damping, 0.0, 1.0) * angularFrequency(spring);
}

double settlingSeconds(const Spring &spring)
{
    // The swing shrinks as exp(-rate × t) and is down to a thousandth at ln(1000) / rate. Response
    // 0.42 and damping 0.9 give a rate of about 13.46, hence 0.513 s.
    const double rate = decayRate(spring);
    // An undamped spring never settles; give it a few periods.
    return rate > 0 ? std::log(1 / settledWithin) / rate : 4 * spring.response;
}

} // namespace

double Spring::valueAt(double seconds) const
{
    if (!(seconds > 0))
        return 0;
    if (seconds >= settlingSeconds(*this))
        return 1;
    const double omega = angularFrequency(*this);
    const double zeta = std::clamp(damping, 0.0, 1.0);
    const double decay = std::exp(-zeta * omega * seconds);
    // A case of its own, as `damped` would be 0 here and the formula below divides by it.
    if (zeta >= 1) // critically damped
        return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

std::chrono::milliseconds Spring::settlingTime() const
{
    return std::chrono::milliseconds(std::lround(settlingSeconds(*this) * 1000));
}

double Spring::progressAt(double progress) const
{
    return progress >= 1 ? 1 : valueAt(progress * settlingSeconds(*this));
}
