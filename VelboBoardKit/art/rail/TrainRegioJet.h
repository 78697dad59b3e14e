#pragma once

#include <QString>

struct Kit;

// The RegioJet train: coaches in the RegioJet livery hauled by a Traxx 388.
// Rear coach at x = 0, the locomotive's front at 26.4 * cars + 18.9.
namespace TrainRegioJet {

// cars below 1 draw one coach; line and headsign are not drawn; doorsOpen
// (0 closed ... 1 open) reaches the coach doors only.
void draw(const Kit &kit, int cars, const QString &line, const QString &headsign, double doorsOpen);

} // namespace TrainRegioJet
