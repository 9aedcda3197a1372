// The web page's program: the game, which starts the logo program in the same page, in the
// packed data folder.

#include <unistd.h>

#include <array>

#include "game.h"
#include "platform/platform.h"
#include "platform/web/web_page.h"
#include "prelude.h"

namespace {

constexpr const char* dataFolder = "/data";
constexpr std::array<pinwheel::EmbeddedProgram, 1> embeddedPrograms = {
    {{"prelude", pinwheel::prelude::runPrelude}}};

}  // namespace

int main() {
    pinwheel_web_mount_storage();
    if (chdir(dataFolder) != 0) {
        return 1;
    }
    pinwheel::PlatformOptions options;
    options.programName = "Pinwheel";
    options.embeddedPrograms = embeddedPrograms;
    int status = 0;
    {
        pinwheel::Platform platform(options);
        status = pinwheel::game::runGame(platform);
    }
    pinwheel_web_ended(status);
    return status;
}
