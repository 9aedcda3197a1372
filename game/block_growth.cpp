// The block update after the clearing passes: a turn that removed nothing grows the block by a
// column and a row of random tiles, or ends the game when it cannot grow; an empty board is
// dealt a fresh 5 × 5 block.

#include "game.h"

namespace pinwheel::game {

namespace {

constexpr int dealTop = 6;
constexpr int dealRight = 6;

}  // namespace

Outcome Game::updateBlock() {
    if (state.nothingCleared == 1) {
        if (state.blockTop == firstRow || state.blockRight == lastColumn) {
            state.gameOver = 1;
        } else {
            growBlock();
        }
    }
    if (state.blockTop == lastRow && state.blockRight == firstColumn) {
        dealBlock();
    }
    return state.gameOver == 1 ? Outcome::Over : Outcome::GoesOn;
}

// A new column on the right, then a new row on top; the corner's tile is the row's.
void Game::growBlock() {
    const int newColumn = static_cast<int>(state.blockRight) + 1;
    const int newRow = static_cast<int>(state.blockTop) - 1;
    for (int r = newRow; r <= lastRow; ++r) {
        state.board(newColumn, r) = randomTileKind();
        drawCell(newColumn, r);
    }
    for (int c = firstColumn; c <= newColumn; ++c) {
        state.board(c, newRow) = randomTileKind();
        drawCell(c, newRow);
    }
}

void Game::dealBlock() {
    for (int r = dealTop; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= dealRight; ++c) {
            state.board(c, r) = randomTileKind();
            drawCell(c, r);
        }
    }
}

float Game::randomTileKind() {
    return static_cast<float>(static_cast<int>(tileKinds * machine_.nextRandom()) + 1);
}

}  // namespace pinwheel::game
