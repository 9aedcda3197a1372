/*
 * Runs the logo's phases and then the title picture on one machine, and passes on runProgram's
 * exit status.
 */
#include "prelude.h"

#include "logo.h"
#include "machine/program_entry.h"
#include "title_picture.h"

namespace pinwheel::prelude {

void playPrelude(Machine& machine) {
    playOpening(machine);
    drawGrid(machine);
    drawFilledCircle(machine);
    drawEmblem(machine);
    printMark(machine);
    drawSparkle(machine);
    // Consumes the key that ends it, so that key cannot also dismiss the title picture.
    soundTonesAndWaitForKey(machine);
    showTitlePicture(machine);
    machine.clearScreen();
}

int runPrelude(Platform& platform) {
    Machine machine(platform, programName);
    return runProgram(machine, [&] { playPrelude(machine); });
}

}  // namespace pinwheel::prelude
