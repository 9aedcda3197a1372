#pragma once

// The first high-score table, "hscore.sco": five records of picture, name, score and level,
// best first, written as the game writes them.

#include "machine/machine.h"

namespace pinwheel::data {

void makeHighScores(Machine& machine);

}  // namespace pinwheel::data
