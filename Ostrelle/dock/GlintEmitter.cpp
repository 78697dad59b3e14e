#include "GlintEmitter.h"

#include "OverlayPictures.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double lineLength = 6;
// The glint image's width in pixels is the particle's width in points at
// scale 1.
constexpr double glintSide = 36;

// Half the side of the axis-aligned square that holds a square of `side`
// turned by `angle`.
double halfExtent(double side, double angle)
{
    return side / 2 * (std::abs(std::cos(angle)) + std::abs(std::sin(angle)));
}

// The glint in the cell's colour: multiplying white by the tint is the tint
// with the glint's alpha.
QImage tinted(const GlintEmitter::Cell &cell)
{
    QImage image = OverlayPictures::glintImage();
    if (image.isNull())
        return image;
    image.detach();
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), QColor::fromRgbF(float(cell.red), float(cell.green), float(cell.blue)));
    return image;
}

} // namespace

GlintEmitter::GlintEmitter(unsigned seed)
    : m_random(seed)
{
}

void GlintEmitter::advance(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;

    // Age and move the living.
    std::erase_if(m_particles, [&](Particle &p) {
        p.age += seconds;
        p.position += p.velocity * seconds;
        p.velocity.ry() += m_cell.yAcceleration * seconds;
        p.scale += p.scaleSpeed * seconds;
        p.alpha += m_cell.alphaSpeed * seconds;
        p.angle += p.spin * seconds;
        return p.age >= p.lifetime || p.scale <= 0 || p.alpha <= 0;
    });

    // Births at a steady rate; a fraction left over carries into the next
    // step, so slow rates at 60 frames a second still give births. Each one
    // is placed at the moment within the step it fell due and has lived
    // since.
    const double rate = m_cell.birthRate * m_birthRate;
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    const double due = m_pendingBirths + rate * seconds;
    // The slack keeps sums of frame steps (7 / 60 sixty times) from falling
    // a hair short of a whole birth.
    const int births = int(std::floor(due + 1e-9));
    for (int k = 1; k <= births; ++k) {
        const double bornAt = (k - m_pendingBirths) / rate; // seconds into the step
        spawn(std::max(0.0, seconds - bornAt));
    }
    m_pendingBirths = std::max(0.0, due - births);
}

void GlintEmitter::spawn(double age)
{
    auto spread = [this](double value, double range) {
        return value + std::uniform_real_distribution<double>(-range / 2, range / 2)(m_random);
    };
    Particle p;
    const double along = spread(0, lineLength);
    const double direction = spread(m_cell.emissionLongitude, m_cell.emissionRange);
    const double speed = spread(m_cell.velocity, m_cell.velocityRange);
    p.lifetime = spread(m_cell.lifetime, m_cell.lifetimeRange);
    p.scale = spread(m_cell.scale, m_cell.scaleRange);
    p.scaleSpeed = m_cell.scaleSpeed;
    p.spin = spread(m_cell.spin, m_cell.spinRange);
    // A colour component: at most fully opaque.
    p.alpha = std::min(1.0, spread(m_cell.alpha, m_cell.alphaRange));
    p.velocity = QPointF(std::cos(direction), std::sin(direction)) * speed;

    // Catch up with the part of the step it has already lived.
    p.position = m_position + QPointF(along, 0) + p.velocity * age;
    p.velocity.ry() += m_cell.yAcceleration * age;
    p.age = age;
    p.scale += p.scaleSpeed * age;
    p.alpha += m_cell.alphaSpeed * age;
    p.angle = p.spin * age;
    if (p.age >= p.lifetime || p.scale <= 0 || p.alpha <= 0)
        return;
    m_particles.push_back(p);
}

QRectF GlintEmitter::bounds() const
{
    QRectF area;
    for (const Particle &p : m_particles) {
        const double h = halfExtent(glintSide * p.scale, p.angle);
        area = area.united(QRectF(p.position.x() - h, p.position.y() - h, 2 * h, 2 * h));
    }
    return area;
}

QImage GlintEmitter::render(double scale) const
{
    const QRectF area = bounds();
    if (area.isEmpty() || !(scale > 0) || !std::isfinite(scale))
        return {};
    QImage picture(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::transparent);

    const QImage tint = tinted(m_cell);
    if (!tint.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // y up: the picture's top row is the area's top edge.
        const double top = area.y() + area.height();
        for (const Particle &p : m_particles) {
            const double side = glintSide * p.scale * scale;
            painter.save();
            painter.translate((p.position.x() - area.x()) * scale, (top - p.position.y()) * scale);
            // Counter-clockwise in y-up space is clockwise on the y-down picture.
            painter.rotate(-p.angle * 180 / std::numbers::pi);
            painter.setOpacity(std::clamp(p.alpha, 0.0, 1.0));
            painter.drawImage(QRectF(-side / 2, -side / 2, side, side), tint);
            painter.restore();
        }
    }
    picture.setDevicePixelRatio(scale);
    return picture;
}
