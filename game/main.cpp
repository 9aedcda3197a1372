// game: the tile puzzle.

#include "game.h"
#include "platform/platform.h"

int main() {
    pinwheel::Platform platform({.programName = "Pinwheel"});
    return pinwheel::game::runGame(platform);
}
