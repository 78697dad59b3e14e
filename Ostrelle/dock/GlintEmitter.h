#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <random>
#include <vector>

// A small particle system for the glints trailing the rail-lubricating works
// tram: particles are born along a short horizontal line at the emitter's
// position, drift slowly upwards, spin, shrink and fade. Points, y up.
class GlintEmitter
{
public:
    // The cell's values; each "range" spreads a value uniformly over
    // value ± range / 2.
    struct Cell
    {
        double birthRate = 7; // per second, times the emitter's rate
        double lifetime = 2, lifetimeRange = 1.2;
        double velocity = 1.5, velocityRange = 2; // points per second
        double emissionLongitude = 1.5707963267948966, emissionRange = 1.0471975511965976;
        double yAcceleration = 0;
        double scale = 0.14, scaleRange = 0.07, scaleSpeed = -0.042;
        double spin = 0.6, spinRange = 2.4; // radians per second
        double alphaRange = 0.4, alphaSpeed = -0.45;
        double red = 1.0, green = 0.99, blue = 0.93, alpha = 1;
    };

    struct Particle
    {
        QPointF position;
        QPointF velocity;
        double age = 0;
        double lifetime = 0;
        double scale = 0;
        double scaleSpeed = 0;
        double angle = 0;
        double spin = 0;
        double alpha = 1;
    };

    explicit GlintEmitter(unsigned seed = std::random_device{}());

    Cell &cell() { return m_cell; }
    // 0 stops new particles; those alive finish their lives.
    void setBirthRate(double rate) { m_birthRate = rate; }
    double birthRate() const { return m_birthRate; }
    // The middle of the emitter's line, which is 6 points long.
    void setPosition(QPointF position) { m_position = position; }
    QPointF position() const { return m_position; }
    // The cell's scale for particles born from now on.
    void setScale(double scale) { m_cell.scale = scale; }

    // Moves time on by `seconds`: ages and moves the particles, drops the
    // dead ones and gives birth to new ones at the emitter's rate.
    void advance(double seconds);

    const std::vector<Particle> &particles() const { return m_particles; }
    bool isEmpty() const { return m_particles.empty(); }
    // What the particles cover, points, y up; empty when there are none.
    QRectF bounds() const;

    // The particles drawn into a transparent picture covering bounds() at
    // `scale` pixels per point (devicePixelRatio set); null when empty.
    QImage render(double scale) const;

private:
    // A particle born `age` seconds ago, within the last step.
    void spawn(double age);

    Cell m_cell;
    double m_birthRate = 0;
    QPointF m_position;
    double m_pendingBirths = 0;
    std::vector<Particle> m_particles;
    std::mt19937 m_random;
};
