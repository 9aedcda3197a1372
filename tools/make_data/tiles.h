#pragma once

// The four tile kinds: 16 × 16 raised plates, each with a cut gem of its own shape and colour,
// so that a player who cannot tell the colours apart still tells the kinds apart by shape:
// 1 a round ruby, 2 a triangular emerald, 3 a diamond-shaped sapphire, 4 a square gold stone.

#include "colour_plan.h"
#include "machine/machine.h"

namespace pinwheel::data {

inline constexpr int tileSize = 16;

// Draws tile `kind` (1..4) with its top-left pixel at (left, top) in the colours of `ramp`.
void drawTile(Machine& machine, int kind, int left, int top, Ramp ramp);

// Writes "tile1.spr" … "tile4.spr" into the current directory.
void makeTiles(Machine& machine);

}  // namespace pinwheel::data
