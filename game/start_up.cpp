// The program's spine: the start-up sequence, the turn loop, and the game's entry.

#include <string>

#include "game.h"
#include "machine/program_entry.h"
#include "platform/key_codes.h"

namespace pinwheel::game {

namespace {

constexpr std::array<float, chainStages + 1> chainBonusByStage = {0, 200, 600, 1600, 2400, 4800};

std::string arrowKeyText(std::uint8_t scanCode) {
    return {'\0', static_cast<char>(scanCode)};
}

// The number value of a run of digits from the clock text ("07" is 7).
double digitsValue(std::string_view digits) {
    double value = 0;
    for (const char digit : digits) {
        value = 10 * value + (digit - '0');
    }
    return value;
}

}  // namespace

void Game::play() {
    startUp();
    for (;;) {
        startTurn();
        playerPhase();
        if (resolveTurn() == Outcome::Over) {
            showHighScores();
        }
    }
}

void Game::startUp() {
    state.keyUp = arrowKeyText(keys::scan::up);
    state.keyDown = arrowKeyText(keys::scan::down);
    state.keyLeft = arrowKeyText(keys::scan::left);
    state.keyRight = arrowKeyText(keys::scan::right);
    seedFromClock();
    machine_.setTextColour(14);
    machine_.printText("Please wait...", LineEnd::Yes);
    calibrateSpeed();
    state.cursorX = 9;
    state.cursorY = 6;
    state.chainBonus = chainBonusByStage;
    machine_.runChildProgram("prelude");
    machine_.setScreenMode(13);
    machine_.loadPalette("palette.pal");
    showBackdrop();
    captureBackdrop();
    loadTilePictures();
    state.firstTurn = 1;
    drawFullTimeBar();
    updateStatus(0);
}

// The seed is s + h / (s + 1) from three readings of the clock text "HH:MM:SS": the seconds,
// the hours, the seconds again.
void Game::seedFromClock() {
    const double seconds = digitsValue(machine_.clockText().substr(6, 2));
    const double hours = digitsValue(machine_.clockText().substr(0, 2));
    const double secondsAgain = digitsValue(machine_.clockText().substr(6, 2));
    machine_.seedRandom(seconds + hours / (secondsAgain + 1));
}

int playGame(Machine& machine, Game& game) {
    return runProgram(
        machine, [&] { game.play(); },
        [&] {
            machine.noteCheck("calibration",
                              static_cast<std::int64_t>(game.state.calibrationCount));
            machine.noteCheck("score", static_cast<std::int64_t>(game.state.score));
        });
}

int runGame(Platform& platform) {
    Machine machine(platform, programName);
    // The record holds the game's pictures (some 50 KB): it lives off the stack.
    auto game = std::make_unique<Game>(machine);
    return playGame(machine, *game);
}

}  // namespace pinwheel::game
