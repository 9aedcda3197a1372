// The resolution of a turn: clearing passes that remove the tile block's uniform columns and
// rows, each pass at the next chain stage, while a pass removes anything; then the block update.

#include "game.h"

namespace pinwheel::game {

namespace {

constexpr float awardPerTile = 15;
constexpr float clearsPerLevel = 7;
constexpr float highestLevel = 99;
constexpr float turnLengthPerLevel = 0.9f;

}  // namespace

Outcome Game::resolveTurn() {
    state.chain = 0;
    state.nothingCleared = 1;
    do {
        state.chain = std::min<float>(state.chain + 1, chainStages);
        findBlockExtent();
        state.passClears = 0;
        // Both sweeps keep the extent found above, also after a removal: the line that has just
        // slid into place waits for the next pass.
        const int right = static_cast<int>(state.blockRight);
        for (int x = firstColumn; x <= right; ++x) {
            if (columnIsUniform(x)) {
                removeColumn(x);
            }
        }
        for (int y = static_cast<int>(state.blockTop); y <= lastRow; ++y) {
            if (rowIsUniform(y)) {
                removeRow(y);
            }
        }
    } while (state.passClears > 0);
    return updateBlock();
}

// The block is a rectangle on the bottom-left cell: its top is found in column 2 and its right
// edge in row 10.
void Game::findBlockExtent() {
    state.blockTop = lastRow;
    for (int y = firstRow; y < lastRow; ++y) {
        if (state.board(firstColumn, y) != 0) {
            state.blockTop = static_cast<float>(y);
            break;
        }
    }
    state.blockRight = firstColumn;
    for (int x = lastColumn; x > firstColumn; --x) {
        if (state.board(x, lastRow) != 0) {
            state.blockRight = static_cast<float>(x);
            break;
        }
    }
}

bool Game::columnIsUniform(int x) const {
    const float kind = state.board(x, lastRow);
    if (kind == 0) {
        return false;
    }
    int matching = 0;
    for (int y = static_cast<int>(state.blockTop); y <= lastRow; ++y) {
        matching += state.board(x, y) == kind ? 1 : 0;
    }
    return static_cast<float>(matching) == lastRow + 1 - state.blockTop;
}

bool Game::rowIsUniform(int y) const {
    const float kind = state.board(firstColumn, y);
    if (kind == 0) {
        return false;
    }
    int matching = 0;
    for (int x = firstColumn; x <= static_cast<int>(state.blockRight); ++x) {
        matching += state.board(x, y) == kind ? 1 : 0;
    }
    return static_cast<float>(matching) == state.blockRight - 1;
}

void Game::countClear() {
    state.nothingCleared = 0;
    state.passClears = state.passClears + 1;
    state.clearsTowardLevel = state.clearsTowardLevel + 1;
    if (state.clearsTowardLevel == clearsPerLevel) {
        state.clearsTowardLevel = 0;
        if (state.level < highestLevel) {
            state.level = state.level + 1;
            state.turnLength = state.turnLength * turnLengthPerLevel;
        }
    }
}

// The columns to the right close up to the left, column 11 is emptied with one award per tile.
void Game::removeColumn(int x) {
    countClear();
    flyStar(Flight::DownColumn, x, static_cast<int>(state.chain));
    updateStatus(state.chainBonus[static_cast<std::size_t>(state.chain)]);
    const int top = static_cast<int>(state.blockTop);
    for (int c = x; c <= lastColumn; ++c) {
        for (int r = top; r <= lastRow; ++r) {
            if (c < lastColumn) {
                state.board(c, r) = state.board(c + 1, r);
            }
            drawCell(c, r);
        }
    }
    for (int r = top; r <= lastRow; ++r) {
        emptyEdgeCell(lastColumn, r);
    }
    drawCell(static_cast<int>(state.cursorX), static_cast<int>(state.cursorY));
}

// The rows above close up downwards, row 1 is emptied with one award per tile.
void Game::removeRow(int y) {
    countClear();
    flyStar(Flight::AlongRow, y, static_cast<int>(state.chain));
    updateStatus(state.chainBonus[static_cast<std::size_t>(state.chain)]);
    const int right = static_cast<int>(state.blockRight);
    for (int r = y; r >= firstRow; --r) {
        for (int c = firstColumn; c <= right; ++c) {
            if (r > firstRow) {
                state.board(c, r) = state.board(c, r - 1);
            }
            drawCell(c, r);
        }
    }
    for (int c = firstColumn; c <= right; ++c) {
        emptyEdgeCell(c, firstRow);
    }
    drawCell(static_cast<int>(state.cursorX), static_cast<int>(state.cursorY));
}

// A cell at the edge the removed line has closed up from: one award for its tile, then it is
// emptied and drawn.
void Game::emptyEdgeCell(int x, int y) {
    const float award = awardPerTile * state.passClears;
    updateStatus(award);
    state.board(x, y) = 0;
    drawCell(x, y);
}

}  // namespace pinwheel::game
