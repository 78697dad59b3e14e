/*
 * Supplies the list of board sizes, built once, and brings indexes into the setting's range.
 */
#include "BoardSizes.h"

#include "L.h"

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
    // Clamped before the cast, so an index too large for int cannot wrap round.
    return int(Settings::boardSize.clamped(index));
}

} // namespace BoardPlacement
