#pragma once

// What must hold after every resolution of a turn, read from the game-state record.

#include <string>
#include <vector>

#include "game_state.h"

namespace pinwheel::soak {

// The faults found, empty when all holds: the tiles on the board form one rectangle anchored at
// the bottom-left cell (columns 2..r, rows t..10 all filled, every other cell empty, the cells
// outside the playfield too), each a tile kind 1..4; the score a whole number within 0..999990
// and the level a whole number from 0 on.
std::vector<std::string> checkResolution(const game::GameState& state);

}  // namespace pinwheel::soak
