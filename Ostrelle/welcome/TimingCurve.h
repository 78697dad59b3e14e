#pragma once

// A cubic timing curve through (0, 0) and (1, 1) with two control points, as
// animation curves are given: progress in time in, progress of the value out.
class TimingCurve
{
public:
    constexpr TimingCurve(double x1, double y1, double x2, double y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    {
    }

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }

    // The value's progress at time progress t, t clamped into 0 … 1.
    double valueAt(double t) const;

private:
    double m_x1, m_y1, m_x2, m_y2;
};
