// prelude: the logo program, started by the game before it opens its own screen.

#include "platform/platform.h"
#include "prelude.h"

int main() {
    pinwheel::Platform platform({.programName = "Pinwheel"});
    return pinwheel::prelude::runPrelude(platform);
}
