// The speed calibration, the turn clock that counts a turn's passes, and the time bar.

#include "game.h"

namespace pinwheel::game {

namespace {

constexpr float turnClockStep = 0.1f;
constexpr float turnLengthPerCalibration = 0.25f;
constexpr int timeBarLeft = 2;
constexpr int timeBarRight = 6;
constexpr int timeBarTop = 2;
constexpr int timeBarBottom = 100;
constexpr int timeBarColour = 114;
constexpr int progressLineColour = 7;

}  // namespace

// Counts the passes of a loop that reads the clock text during one whole second of the clock:
// it waits for a second to begin, then counts until the next one begins.
void Game::calibrateSpeed() {
    state.clockMark = machine_.clockText();
    while (machine_.clockText() == state.clockMark) {
    }
    state.clockMark = machine_.clockText();
    do {
        state.calibrationCount = state.calibrationCount + 1;
    } while (machine_.clockText() == state.clockMark);
    state.turnLength = state.calibrationCount * turnLengthPerCalibration;
}

void Game::startTurn() {
    state.turnClock = 1;
    if (state.firstTurn == 1) {
        state.firstTurn = 0;
        state.turnClock = state.turnLength;
    }
}

bool Game::advanceTurnClock() {
    state.turnClock = state.turnClock + turnClockStep;
    const float y = state.turnClock * 100 / state.turnLength;
    machine_.drawLine({timeBarLeft, y}, {timeBarRight, y}, progressLineColour);
    return state.turnClock >= state.turnLength;
}

void Game::endTurnNow() {
    state.turnClock = state.turnLength;
}

void Game::drawFullTimeBar() {
    machine_.fillBox({timeBarLeft, timeBarTop}, {timeBarRight, timeBarBottom}, timeBarColour);
}

}  // namespace pinwheel::game
