/*
 * Keeps the state that drawing calls read, in two stacks: State copies for save and restore, and
 * surfaces, with the target image at the bottom and open layers above. Setters change the top
 * state alone. Each layer's stateDepth ties the stacks together, so restore can tell when it must
 * end a layer before popping. Transforms gather in y-up pixels and are flipped to image rows on
 * request.
 */
#include "canvas/Context.h"

#include "canvas/ContextPrivate.h"

namespace Canvas {

using namespace ContextDetail;

Context::Context(QImage &image, double scale)
    : m_target(&image)
    , m_baseScale(std::isfinite(scale) ? scale : 1.0)
{
    State base;
    base.ctm = QTransform::fromScale(m_baseScale, m_baseScale);
    m_states.push_back(base);

    // The surface is pushed even for a null image, so front() has an element; its painter then
    // stays inactive, which isValid() reports.
    auto target = std::make_unique<Surface>();
    if (!image.isNull()) {
        target->image = &image;
        target->painter.begin(&image);
        setHints(target->painter, true);
    }
    m_surfaces.push_back(std::move(target));
}

Context::~Context()
{
    // Ending a layer draws onto the surface below and may open clip groups there, so the groups
    // close after the last layer and before the painter ends.
    while (m_surfaces.size() > 1)
        endLayer();
    closeClipGroups();
    if (m_surfaces.front()->painter.isActive())
        m_surfaces.front()->painter.end();
}

bool Context::isValid() const
{
    return !m_target->isNull() && m_surfaces.front()->painter.isActive();
}

QSize Context::pixelSize() const
{
    return m_target->size();
}

Context::State &Context::state()
{
    return m_states.back();
}

const Context::State &Context::state() const
{
    return m_states.back();
}

Context::Surface &Context::surface()
{
    return *m_surfaces.back();
}

// ---- state ----

void Context::save()
{
    m_states.push_back(m_states.back());
}

void Context::restore()
{
    // A restore that reaches below a layer's begin ends that layer first.
    while (m_surfaces.size() > 1 && m_states.size() <= m_surfaces.back()->stateDepth)
        endLayer();
    // A layer begun after one save has stateDepth 3: restore ends it, which leaves two states, and
    // then pops the saved one too. The base state is kept.
    if (m_states.size() > 1)
        m_states.pop_back();
}

int Context::saveDepth() const
{
    return int(m_states.size()) - 1;
}

void Context::translate(double dx, double dy)
{
    concat(QTransform::fromTranslate(dx, dy));
}

void Context::scale(double sx, double sy)
{
    concat(QTransform::fromScale(sx, sy));
}

void Context::rotate(double radians)
{
    QTransform r;
    r.rotateRadians(radians);
    concat(r);
}

void Context::concat(const QTransform &t)
{
    // On the left, t acts before what is already there: at base scale 1, translate(3, 0) after
    // scale(2, 2) moves by 6 pixels.
    state().ctm = t * state().ctm;
}

QTransform Context::ctm() const
{
    return state().ctm;
}

QTransform Context::deviceTransform() const
{
    // The flip maps y to height - y: in an image 100 pixels high, 30 becomes 70.
    return state().ctm * QTransform(1, 0, 0, -1, 0, m_target->height());
}

QTransform Context::transform() const
{
    return deviceTransform();
}

QTransform Context::baseTransform() const
{
    return QTransform::fromScale(m_baseScale, m_baseScale) * QTransform(1, 0, 0, -1, 0, m_target->height());
}

void Context::setFillColor(const QColor &c)
{
    state().fill = c.isValid() ? c : QColor(Qt::transparent);
}

void Context::setStrokeColor(const QColor &c)
{
    state().stroke = c.isValid() ? c : QColor(Qt::transparent);
}

void Context::setLineWidth(double width)
{
    state().lineWidth = std::isfinite(width) && width > 0 ? width : 0.0;
}

void Context::setLineCap(LineCap cap)
{
    state().cap = cap;
}

void Context::setLineJoin(LineJoin join)
{
    state().join = join;
}

void Context::setMiterLimit(double limit)
{
    // An unusable limit leaves the previous one in force, while an unusable line width becomes 0.
    if (std::isfinite(limit) && limit > 0)
        state().miterLimit = limit;
}

void Context::setAlpha(double alpha)
{
    state().alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
}

void Context::setBlendMode(BlendMode mode)
{
    state().blend = mode;
}

void Context::setShadow(QPointF offset, double blur, const QColor &color)
{
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || !std::isfinite(blur) || !color.isValid()) {
        clearShadow();
        return;
    }
    state().shadow = Shadow{offset, std::max(0.0, blur), color};
}

void Context::clearShadow()
{
    state().shadow.reset();
}

void Context::setImageInterpolation(bool smooth)
{
    state().smooth = smooth;
}

QColor Context::fillColor() const
{
    return state().fill;
}

QColor Context::strokeColor() const
{
    return state().stroke;
}

double Context::lineWidth() const
{
    return state().lineWidth;
}

LineCap Context::lineCap() const
{
    return state().cap;
}

LineJoin Context::lineJoin() const
{
    return state().join;
}

double Context::alpha() const
{
    return state().alpha;
}

BlendMode Context::blendMode() const
{
    return state().blend;
}

bool Context::hasShadow() const
{
    return state().shadow.has_value();
}

} // namespace Canvas
