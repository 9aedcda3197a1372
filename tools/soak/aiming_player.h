#pragma once

// A player that aims: it looks at the board and turns the group that brings the block's lines
// nearest to one kind each, and ends the turn once a line is uniform. It makes the clearing
// passes, star flights, chain stages and level rises happen that random keys seldom reach.

#include <optional>

#include "game_state.h"
#include "platform/platform.h"

namespace pinwheel::soak {

class AimingPlayer {
  public:
    // The key this player presses now, given the record as the last pass left it.
    KeyPress nextKey(const game::GameState& state);

  private:
    struct Aim {
        int x = 0;  // the cursor's cell: the group's top-left
        int y = 0;
        int turns = 0;  // space-bar presses still to come there
    };
    std::optional<Aim> aim_;
};

}  // namespace pinwheel::soak
