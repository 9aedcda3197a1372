#include "prelude.h"

#include "program_entry.h"

namespace pinwheel::prelude {

void playPrelude(Machine& machine) {
    machine.setScreenMode(13);
    machine.clearScreen();
}

int runPrelude(Platform& platform) {
    Machine machine(platform);
    return runProgram(machine, [&] { playPrelude(machine); });
}

}  // namespace pinwheel::prelude
