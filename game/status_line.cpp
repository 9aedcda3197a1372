// The status line at the top right: the score, a heart, the level. Every award passes here.

#include "game.h"

namespace pinwheel::game {

namespace {

constexpr float scoreCap = 999'990;  // six positions, and never 999999
constexpr int statusRow = 2;
constexpr int numbersColumn = 31;
constexpr int heartColumn = 37;
constexpr int numbersColour = 255;
constexpr int heartColour = 216;
constexpr int heartCode = 3;

}  // namespace

void Game::updateStatus(const float& amount) {
    state.score = state.score + amount;
    if (state.score > scoreCap) {
        state.score = scoreCap;
    }
    machine_.setTextColour(numbersColour);
    machine_.setCursor(statusRow, numbersColumn);
    machine_.printFormatted("###### ##", {state.score, state.level}, LineEnd::Yes);
    machine_.setTextColour(heartColour);
    machine_.setCursor(statusRow, heartColumn);
    machine_.printText(machine_.charText(heartCode), LineEnd::Yes);
}

}  // namespace pinwheel::game
