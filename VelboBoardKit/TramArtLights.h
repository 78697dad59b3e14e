#pragma once

#include "TramArt.h"
#include "art/trams/ChristmasLights.h"

struct Kit;

// The family table's side of the Christmas lights: which tone a decorated
// model glows in and where its strings hang.
namespace TramArt {

// Cool for the Tatra T3 pairs and the 14T, warm for the rest.
const ChristmasLights::Tone &lightTone(const Model &model);

// The model's strands in painting order; none for a model without lights.
ChristmasLights::Decoration lightStrings(const Model &model, const ChristmasLights::Lighting &lighting);

// The strands painted into the kit inside one transparency layer, so that
// one glow of 0.17 m in the model's tone surrounds them all.
void christmasLights(const Kit &kit, const Model &model);

} // namespace TramArt
