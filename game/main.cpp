// game: the tile puzzle.

#include "game.h"
#include "platform/platform.h"
#include "platform/run_recording.h"

int main() {
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    // Must outlive the run: runGame borrows it by reference, and its recording is read once the
    // game has ended.
    pinwheel::Platform platform(options);
    const int status = pinwheel::game::runGame(platform);
    return pinwheel::recording::statusAfterWatching(platform.runRecording(), status);
}
