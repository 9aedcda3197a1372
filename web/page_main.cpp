// The web page's program: the game, which starts the logo program in the same page, in the
// packed data folder; once it has ended, the page offers to play again, and the next game
// starts from the logo with the files as the last one left them.

#include <unistd.h>

#include <array>

#include "game.h"
#include "platform/platform.h"
#include "platform/web/web_page.h"
#include "prelude.h"

extern "C" {
// The page says that the game has ended with `status`, and offers to play again.
void pinwheel_page_ended(int status);
// Returns once the player asks to play again (the program sleeps meanwhile).
void pinwheel_page_wait_to_play_again();
}

namespace {

constexpr const char* dataFolder = "/data";
constexpr std::array<pinwheel::EmbeddedProgram, 1> embeddedPrograms = {
    {{"prelude", pinwheel::prelude::runPrelude}}};

int playOnce() {
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    options.embeddedPrograms = embeddedPrograms;
    pinwheel::Platform platform(options);
    return pinwheel::game::runGame(platform);
}

}  // namespace

int main() {
    pinwheel_web_mount_storage();
    if (chdir(dataFolder) != 0) {
        return 1;
    }
    for (;;) {
        pinwheel_page_ended(playOnce());
        pinwheel_page_wait_to_play_again();
    }
}
