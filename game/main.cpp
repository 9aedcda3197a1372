// game: the tile puzzle.

#include "game.h"
#include "platform/platform.h"

// Builds the platform and hands it to runGame, whose result becomes the exit status.
int main() {
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    pinwheel::Platform platform(options);
    return pinwheel::game::runGame(platform);
}
