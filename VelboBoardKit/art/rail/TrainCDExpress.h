#pragma once

#include <QString>

struct Kit;

// The express train: coaches of the express livery behind a class 362
// locomotive; the picture of every train whose carrier has no drawing of its
// own. Rear coach at x = 0, the locomotive's nose at 26.4 * cars + 16.74.
namespace TrainCDExpress {

// cars below 1 draw one coach; line and headsign are not drawn; doorsOpen
// (0 closed ... 1 open) reaches the coach doors only.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

} // namespace TrainCDExpress
