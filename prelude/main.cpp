// prelude: the logo program, started by the game before it opens its own screen.

#include "platform/platform.h"
#include "prelude.h"

int main() {
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    pinwheel::Platform platform(options);
    return pinwheel::prelude::runPrelude(platform);
}
