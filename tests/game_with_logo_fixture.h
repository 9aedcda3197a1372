#pragma once

// The game and the logo program it starts, run in one process on one headless platform (as the
// runner and the web page run them), with what each run of the logo program left behind: how
// often it ran, its status, and when it ended on the platform's clock.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>

#include "game.h"
#include "game_fixture.h"
#include "machine/program_entry.h"
#include "platform/headless/headless_platform.h"
#include "prelude.h"

namespace pinwheel::testing {

struct PreludeRun {
    int runs = 0;
    int status = -1;
    Nanoseconds endedAt = -1;
};
inline PreludeRun preludeRun;

inline int runPreludeNoted(Platform& platform) {
    preludeRun.status = prelude::runPrelude(platform);
    ++preludeRun.runs;
    preludeRun.endedAt = platform.now();
    return preludeRun.status;
}

inline constexpr std::array<EmbeddedProgram, 1> embeddedPrelude = {{{"prelude", runPreludeNoted}}};

inline PlatformOptions withPrelude() {
    PlatformOptions options;
    options.embeddedPrograms = embeddedPrelude;
    return options;
}

class GameWithLogoTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    Platform platform{withPrelude()};
    Machine machine{platform};
    std::unique_ptr<game::Game> game;
    Nanoseconds gameEndedAt = -1;

    GameWithLogoTest() {
        copyGameData(scratch.path());
        game = std::make_unique<game::Game>(machine);
        preludeRun = {};
    }

    void press(Nanoseconds at, std::initializer_list<KeyPress> keys) {
        for (const KeyPress key : keys) {
            headless::scriptKey(platform, at, key);
        }
    }

    // Plays the game, the logo program first, until it ends or the run does at `runEnd`.
    void play(Nanoseconds runEnd) {
        headless::endRunAt(platform, runEnd);
        runProgram(machine, [&] { game->play(); });
        gameEndedAt = platform.now();
    }
};

}  // namespace pinwheel::testing
