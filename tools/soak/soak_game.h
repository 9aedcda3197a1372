#pragma once

// One soak game: the whole game on a fresh headless platform, in the current directory, with
// seeded random keys, checked after every resolution and at its end.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pinwheel::soak {

enum class GameEnd {
    Escape,      // Esc in a turn
    Table,       // the high-score table's last key
    Break,       // Ctrl+C typed in the name entry: the program stops with "*Break*"
    Unexpected,  // any other fatal error, or no end within the watchdog's time
};

struct GameResult {
    GameEnd end = GameEnd::Unexpected;
    int resolutions = 0;
    bool tableRewritten = false;
    bool aimed = false;  // played by the aiming player
    float score = 0;
    float level = 0;
    Nanoseconds virtualTime = 0;
    std::vector<std::string> faults;  // empty when every check held
};

struct GameOptions {
    std::uint64_t seed = 0;
    bool withPrelude = true;  // the game starts its logo program, as it does for a player
};

GameResult playSoakGame(const GameOptions& options);

}  // namespace pinwheel::soak
