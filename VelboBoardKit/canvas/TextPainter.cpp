#include "canvas/TextPainter.h"

#include "canvas/Context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace Canvas {

namespace {

// What laying out a line gives, the same every time for the same text,
// weight and size: the fonts are fixed once registered.
struct Shaped
{
    QPainterPath outline;
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    bool valid = false;
};

Shaped shape(const QString &text, FontWeight weight, int pointSize)
{
    Shaped shaped;
    QTextLayout layout(text, Fonts::font(weight, pointSize));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Design metrics: fractional, unhinted advances, as a typographic line has.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return shaped;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();

    shaped.width = line.horizontalAdvance();
    shaped.ascent = line.ascent();
    shaped.descent = line.descent();
    shaped.leading = line.leading();

    // Outlines with the baseline origin at (0, 0).
    shaped.outline.setFillRule(Qt::WindingFill);
    const QPointF shift(0, -line.ascent());
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            QPainterPath glyph = raw.pathForGlyph(glyphs[i]);
            if (glyph.isEmpty())
                continue;
            glyph.translate(positions[i] + shift);
            shaped.outline.addPath(glyph);
        }
    }
    // Measured once here: the outline is shared between threads afterwards,
    // and QPainterPath measures lazily into its shared data.
    shaped.outline.boundingRect();
    shaped.outline.controlPointRect();
    shaped.valid = true;
    return shaped;
}

// Vehicle pictures repeat the same few texts (a run draws five door frames),
// and shaping costs more than painting the glyphs. Shared by every thread;
// the outlines are implicitly shared and never changed once stored.
class ShapeCache
{
public:
    Shaped get(const QString &text, FontWeight weight, int pointSize)
    {
        const Key key{text, weight, pointSize};
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_entries.find(key);
            if (it != m_entries.end())
                return it->second;
        }
        Shaped shaped = shape(text, weight, pointSize);
        std::lock_guard lock(m_mutex);
        // A bound on memory for long-running sessions: start afresh when full.
        if (m_entries.size() >= capacity)
            m_entries.clear();
        m_entries.emplace(key, shaped);
        return shaped;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    static constexpr std::size_t capacity = 512;
    using Key = std::tuple<QString, FontWeight, int>;

    std::mutex m_mutex;
    std::map<Key, Shaped> m_entries;
};

ShapeCache &shapeCache()
{
    static ShapeCache cache;
    return cache;
}

} // namespace

TextLine::TextLine(const QString &text, FontWeight weight, const QColor &color, int pointSize)
    : m_text(text)
    , m_weight(weight)
    , m_pointSize(pointSize)
    , m_color(color.isValid() ? color : QColor(Qt::black))
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const Shaped shaped = shapeCache().get(text, weight, pointSize);
    if (!shaped.valid)
        return;
    m_outline = shaped.outline;
    m_width = shaped.width;
    m_ascent = shaped.ascent;
    m_descent = shaped.descent;
    m_leading = shaped.leading;
    m_valid = true;
}

void clearTextLayouts()
{
    shapeCache().clear();
}

void drawTextLine(Context &context, const TextLine &line, QPointF position)
{
    context.drawTextLine(line, position);
}

double centredTextScale(double width, double k, std::optional<double> maxWidth, bool fixedScale)
{
    if (!fixedScale && maxWidth && width * k > *maxWidth)
        return *maxWidth / width;
    return k;
}

void paintCentredText(Context &context, const QString &text, FontWeight weight, const QColor &color, QPointF centre,
                      double k, std::optional<double> maxWidth, bool mirrored, bool fixedScale)
{
    const TextLine line(text, weight, color);
    if (!line.isValid())
        return;
    const double w = line.width();
    const double s = centredTextScale(w, k, maxWidth, fixedScale);
    // A zero, negative or undefined scale would paint nothing or a flipped text.
    if (!std::isfinite(s) || s <= 0)
        return;
    context.save();
    context.translate(centre);
    context.scale(mirrored ? -s : s, s);
    const double a = line.ascent(), d = line.descent(), l = line.leading();
    context.drawTextLine(line, QPointF(-w / 2, -(a + d + l) / 2 + d));
    context.restore();
}

} // namespace Canvas
