#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The few glyphs the windows need, drawn as paths so that they are crisp at
// every scale and take the palette's colours.
namespace Symbols {

enum class Symbol {
    magnifyingGlass, // the search field
    clear,           // a filled circle with a cross cut out
    location,        // a filled arrow pointing up and right
    checkmark,       // a filled circle with a tick cut out
    ring,            // an empty circle
    share,           // an arrow up out of an open box
};

// The symbol fitted into the largest square centred in `box`, cut-outs
// included (the path carries the fill rule that keeps them open).
QPainterPath path(Symbol symbol, const QRectF &box);

// Fills (or for the outline symbols strokes) the symbol in one colour.
void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour);

} // namespace Symbols
