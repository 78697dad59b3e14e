#pragma once

#include "canvas/Fonts.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace Canvas {

class Context;

// One laid-out line of text in Inter at 20 points (one point = one user unit
// of the context it is drawn in), with its typographic measures. A line that
// cannot be laid out (no QGuiApplication, no font) is invalid and draws
// nothing. Measures use unhinted design metrics, so widths are fractional
// and do not depend on the scale the line is later drawn at.
//
// The glyphs are kept as one outline and filled like any other shape:
// exact sub-pixel placement on both axes at any
// transform (Qt's glyph cache would snap small transformed text to the pixel
// grid), the same antialiasing as the shapes around it, and nothing cached
// per thread or per scale.
class TextLine
{
public:
    TextLine(const QString &text, FontWeight weight, const QColor &color, int pointSize = 20);

    bool isValid() const { return m_valid; }
    const QString &text() const { return m_text; }
    FontWeight weight() const { return m_weight; }
    int pointSize() const { return m_pointSize; }
    const QColor &color() const { return m_color; }

    // Typographic width (trailing spaces included), ascent, descent (positive,
    // below the baseline) and leading, in points.
    double width() const { return m_width; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double leading() const { return m_leading; }

    // The glyph outlines (non-zero winding) with the baseline origin at
    // (0, 0), y down as in font coordinates; Context::drawTextLine flips
    // them upright.
    const QPainterPath &outline() const { return m_outline; }
    // The glyphs' ink bounds in the same coordinates, y down.
    QRectF inkBounds() const { return m_outline.boundingRect(); }

private:
    QString m_text;
    FontWeight m_weight;
    int m_pointSize = 20;
    QColor m_color;
    QPainterPath m_outline;
    double m_width = 0;
    double m_ascent = 0;
    double m_descent = 0;
    double m_leading = 0;
    bool m_valid = false;
};

// Forgets the text layouts kept for reuse (see Context::clearCaches).
void clearTextLayouts();

// Draws line with its baseline origin at position (see Context::drawTextLine).
void drawTextLine(Context &context, const TextLine &line, QPointF position);

// The scale of a centred painted text of typographic width w points: k, or
// maxWidth / w when w * k exceeds maxWidth, unless fixedScale.
double centredTextScale(double width, double k, std::optional<double> maxWidth, bool fixedScale);

// Centred painted text: the text in Inter at 20 points in the weight and
// colour, its box centred on `centre` (user units, e.g. metres) at k user
// units per point, shrunk to maxWidth unless fixedScale, and flipped back
// along x when the picture is mirrored so it always reads left to right:
// save, translate to the centre, scale (±s, s), draw at
// (-w/2, -(a + d + l)/2 + d), restore. A text that cannot be laid out, or
// whose scale is not positive and finite, is skipped.
void paintCentredText(Context &context, const QString &text, FontWeight weight, const QColor &color, QPointF centre,
                      double k, std::optional<double> maxWidth, bool mirrored, bool fixedScale = false);

} // namespace Canvas
