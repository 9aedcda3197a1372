/*
 * Starts the game by running the child program "prelude" on a fresh machine.
 */
#include "game.h"

#include "program_entry.h"

namespace pinwheel::game {

int runGame(Platform& platform) {
    Machine machine(platform);
    return runProgram(machine, [&] { machine.runChildProgram("prelude"); });
}

}  // namespace pinwheel::game
