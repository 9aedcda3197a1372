// prelude: the logo program, started by the game before it opens its own screen.

#include "platform/platform.h"
#include "platform/run_recording.h"
#include "prelude.h"

int main() {
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    pinwheel::Platform platform(options);
    const int status = pinwheel::prelude::runPrelude(platform);
    return pinwheel::recording::statusAfterWatching(platform.runRecording(), status);
}
