#include "BoardSizes.h"

#include "L.h"

#include <algorithm>

namespace BoardPlacement {
namespace {

QList<Size> makeSizes()
{
    return {
        {L::pick(QStringLiteral("Malá"), QStringLiteral("Small")), 1.0},
        {L::pick(QStringLiteral("Střední"), QStringLiteral("Medium")), 1.35},
        {L::pick(QStringLiteral("Velká"), QStringLiteral("Large")), 1.75},
    };
}

} // namespace

const QList<Size> &boardSizes()
{
    static const QList<Size> sizes = makeSizes();
    return sizes;
}

int clampedSizeIndex(qint64 index)
{
    return int(std::clamp<qint64>(index, 0, sizeCount - 1));
}

} // namespace BoardPlacement
