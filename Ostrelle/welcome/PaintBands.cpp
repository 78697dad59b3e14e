/*
 * Cuts a rectangle into strips from the top down: at ratio 2, 40 rows become 15, 15 and 10.
 */
#include "PaintBands.h"

#include <algorithm>

QList<QRect> PaintBands::of(const QRect &rect, double ratio)
{
    const int band = std::max(1, int(devicePixels / std::max(ratio, 1.0)));
    QList<QRect> strips;
    for (int top = rect.top(); top <= rect.bottom(); top += band)
        strips.append(QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() + 1 - top)));
    return strips;
}
