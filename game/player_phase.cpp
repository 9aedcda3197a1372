// The player phase: passes that flash the cursor, handle at most one key, and advance the turn
// clock, until the clock runs out. The space bar turns the four tiles under the cursor.

#include "game.h"
#include "platform/key_codes.h"

namespace pinwheel::game {

namespace {

constexpr int lowestCursorX = 2;
constexpr int highestCursorX = 10;
constexpr int lowestCursorY = 1;
constexpr int highestCursorY = 9;
constexpr int cursorColours = 255;  // outline colours 1..255
constexpr float turnToneClockTicks = 0.25f;
constexpr int firstTurnToneHz = 100;
constexpr int secondTurnToneHz = 150;

// The four cells of the cursor group, as offsets from its top-left cell, in the order they are
// drawn: top left, top right, bottom left, bottom right.
constexpr std::array<std::array<int, 2>, 4> groupCells = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};

bool isCharacter(const std::string& key, std::uint8_t code) {
    return key.size() == 1 && static_cast<std::uint8_t>(key[0]) == code;
}

}  // namespace

void Game::playerPhase() {
    while (!playerPass()) {
    }
    drawFullTimeBar();
}

bool Game::playerPass() {
    drawCursor();
    state.key = machine_.pollKey();
    const std::string& key = state.key;
    const bool arrow =
        key == state.keyUp || key == state.keyDown || key == state.keyLeft || key == state.keyRight;
    if (arrow) {
        eraseCursor();
    }
    if (key == state.keyUp) {
        state.cursorY = std::max<float>(state.cursorY - 1, lowestCursorY);
    } else if (key == state.keyDown) {
        state.cursorY = std::min<float>(state.cursorY + 1, highestCursorY);
    } else if (key == state.keyLeft) {
        state.cursorX = std::max<float>(state.cursorX - 1, lowestCursorX);
    } else if (key == state.keyRight) {
        state.cursorX = std::min<float>(state.cursorX + 1, highestCursorX);
    } else if (isCharacter(key, keys::space)) {
        const int x = static_cast<int>(state.cursorX);
        const int y = static_cast<int>(state.cursorY);
        if (state.board(x, y) != 0 && state.board(x + 1, y) != 0) {
            if (state.board(x, y + 1) != 0 && state.board(x + 1, y + 1) != 0) {
                turnGroup();
                for (const auto& [dx, dy] : groupCells) {
                    drawCell(x + dx, y + dy);
                }
            }
            machine_.playTone(firstTurnToneHz, turnToneClockTicks);
            machine_.playTone(secondTurnToneHz, turnToneClockTicks);
        }
    } else if (isCharacter(key, keys::enter)) {
        endTurnNow();
    } else if (isCharacter(key, keys::escape)) {
        machine_.endProgram();
    }
    return advanceTurnClock();
}

// Each outline in a colour of its own, drawn anew in every pass: the cursor flashes.
void Game::drawCursor() {
    for (const auto& [dx, dy] : groupCells) {
        const int left = cellPixels * (static_cast<int>(state.cursorX) + dx);
        const int top = cellPixels * (static_cast<int>(state.cursorY) + dy);
        const int colour = static_cast<int>(machine_.nextRandom() * cursorColours) + 1;
        machine_.drawBox({left, top}, {left + cellPixels - 1, top + cellPixels - 1}, colour);
    }
}

void Game::eraseCursor() {
    for (const auto& [dx, dy] : groupCells) {
        drawCell(static_cast<int>(state.cursorX) + dx, static_cast<int>(state.cursorY) + dy);
    }
}

// One place counter-clockwise as seen on the screen, in three exchanges: top left with top
// right, top right with bottom right, bottom right with bottom left.
void Game::turnGroup() {
    const int x = static_cast<int>(state.cursorX);
    const int y = static_cast<int>(state.cursorY);
    Board& board = state.board;
    std::swap(board(x, y), board(x + 1, y));
    std::swap(board(x + 1, y), board(x + 1, y + 1));
    std::swap(board(x + 1, y + 1), board(x, y + 1));
}

}  // namespace pinwheel::game
