/*
 * Judges the game-state record once a turn is resolved. checkResolution passes one vector through
 * the board check and then tests the score and the level itself. The board check works out the
 * block's extent from its bottom row and leftmost column alone, then compares the board's cells
 * with that extent. It stops at its first bad cell, yet the score and level are still tested, so
 * one call reports at most three faults.
 */
#include "resolution_check.h"

#include <cmath>

namespace pinwheel::soak {

namespace {

constexpr float highestScore = 999'990;

// An infinity equals its own floor, so without the finite test it would pass as whole.
bool isWhole(float value) {
    return std::isfinite(value) && std::floor(value) == value;
}

std::string cellName(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The board as rows of digits, top row first, for a fault's message.
std::string boardPicture(const game::Board& board) {
    std::string picture;
    for (int y = game::Board::firstY; y <= game::Board::lastY; ++y) {
        picture += "\n    ";
        for (int x = game::Board::firstX; x <= game::Board::lastX; ++x) {
            const float cell = board(x, y);
            picture +=
                isWhole(cell) && cell >= 0 && cell <= 9 ? static_cast<char>('0' + cell) : '?';
        }
    }
    return picture;
}

void checkBlock(const game::Board& board, std::vector<std::string>& faults) {
    // The block's extent as the bottom-left cell's column and row show it.
    int right = game::firstColumn - 1;
    // An empty corner cell stops both walks at once, leaving right at 1 and top at 11; no cell
    // then counts as part of the block, and the whole board must be zero.
    while (right < game::lastColumn && board(right + 1, game::lastRow) != 0) {
        ++right;
    }
    int top = game::lastRow + 1;
    while (top > game::firstRow && board(game::firstColumn, top - 1) != 0) {
        --top;
    }
    for (int y = game::Board::firstY; y <= game::Board::lastY; ++y) {
        for (int x = game::Board::firstX; x <= game::Board::lastX; ++x) {
            const float cell = board(x, y);
            const bool inBlock = x <= right && y >= top && y <= game::lastRow;
            if (inBlock && !(isWhole(cell) && cell >= 1 && cell <= game::tileKinds)) {
                faults.push_back("cell " + cellName(x, y) + " of the block holds " +
                                 std::to_string(cell) + boardPicture(board));
                return;
            }
            if (!inBlock && cell != 0) {
                faults.push_back("cell " + cellName(x, y) + " outside the block holds " +
                                 std::to_string(cell) + boardPicture(board));
                return;
            }
        }
    }
}

}  // namespace

std::vector<std::string> checkResolution(const game::GameState& state) {
    std::vector<std::string> faults;
    checkBlock(state.board, faults);
    // A NaN compares false with either bound, so only the whole-number test catches it.
    if (!isWhole(state.score) || state.score < 0 || state.score > highestScore) {
        faults.push_back("score " + std::to_string(state.score));
    }
    if (!isWhole(state.level) || state.level < 0) {
        faults.push_back("level " + std::to_string(state.level));
    }
    return faults;
}

}  // namespace pinwheel::soak
