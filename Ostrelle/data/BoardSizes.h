#pragma once

#include "Settings.h"

#include <QList>
#include <QString>

// The board's three sizes: what the settings offer and the placement draws.
// Below both, so that the settings window does not need the overlay.
namespace BoardPlacement {

struct Size
{
    QString name;
    double zoom = 1;

    bool operator==(const Size &) const = default;
};

// One size for each index "boardSize" accepts.
inline constexpr int sizeCount = int(Settings::boardSize.check.highest - Settings::boardSize.check.lowest + 1);

// Small, medium, large, named in the language of the process at first use.
const QList<Size> &boardSizes();
// Any index, stored or passed in, made one of the three.
int clampedSizeIndex(qint64 index);

} // namespace BoardPlacement
