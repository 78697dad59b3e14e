#include "canvas/TextPainter.h"

#include "canvas/Context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace Canvas {

TextLine::TextLine(const QString &text, FontWeight weight, const QColor &color, int pointSize)
    : m_text(text)
    , m_weight(weight)
    , m_color(color.isValid() ? color : QColor(Qt::black))
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;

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
        return;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();

    m_width = line.horizontalAdvance();
    m_ascent = line.ascent();
    m_descent = line.descent();
    m_leading = line.leading();

    // Outlines with the baseline origin at (0, 0).
    m_outline.setFillRule(Qt::WindingFill);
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
            m_outline.addPath(glyph);
        }
    }
    m_valid = true;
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

void paintCentredText(Context &context, const QString &text, FontWeight weight, const QColor &color,
                      QPointF centre, double k, std::optional<double> maxWidth, bool mirrored, bool fixedScale)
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
