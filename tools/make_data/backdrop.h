#pragma once

// The game's backdrop, "card1.spr" … "card5.spr": a steel ground with the framed playfield and
// its 100 cell slots, the time bar's well with a gauge, a black plate for the status line with
// its labels, and a side panel with the game's name, its emblem and its keys.

#include "machine/machine.h"

namespace pinwheel::data {

void makeBackdrop(Machine& machine);

}  // namespace pinwheel::data
