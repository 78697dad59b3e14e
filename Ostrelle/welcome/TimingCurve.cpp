#include "TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace {

double bezier(double a, double b, double s)
{
    // One coordinate of the cubic through 0, a, b, 1 at parameter s.
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double slope(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

double TimingCurve::valueAt(double t) const
{
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    // The parameter whose x is t: Newton from t, bisection where the slope is flat.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(m_x1, m_x2, s) - t;
        if (std::abs(error) < 1e-7)
            return bezier(m_y1, m_y2, s);
        const double d = slope(m_x1, m_x2, s);
        if (std::abs(d) < 1e-6)
            break;
        s = std::clamp(s - error / d, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        if (bezier(m_x1, m_x2, s) < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return bezier(m_y1, m_y2, s);
}
