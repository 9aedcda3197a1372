/*
 * Picks one key per call from the board and the cursor, remembering only the unfinished aim. Each
 * call first measures the block; one too small to hold a group, or with a uniform line, drops the
 * aim and gives Enter. Without an aim, the groups within the bounds are turned on copies of the
 * board and the best-scoring turn becomes the aim. That call and the next ones carry it out a key
 * at a time, across, then down, then the space bar, reading the cursor afresh so that a stray
 * arrow only lengthens the way.
 */
#include "aiming_player.h"

#include <array>
#include <utility>

#include "platform/key_codes.h"

namespace pinwheel::soak {

namespace {

// Bounds on the cells the search may aim at: nextKey presses arrows until the cursor stands on the
// aim, so a cell beyond the cursor's reach would be steered for without end.
constexpr int lowestCursorX = 2;
constexpr int highestCursorX = 10;
constexpr int lowestCursorY = 1;
constexpr int highestCursorY = 9;
constexpr int mostTurnsOfAGroup = 3;

// Starts empty: width and height both come out as 0.
struct Extent {
    int right = game::firstColumn - 1;
    int top = game::lastRow + 1;
};

// The block's extent as its bottom row and first column show it.
Extent extentOf(const game::Board& board) {
    Extent extent;
    while (extent.right < game::lastColumn && board(extent.right + 1, game::lastRow) != 0) {
        ++extent.right;
    }
    while (extent.top > game::firstRow && board(game::firstColumn, extent.top - 1) != 0) {
        --extent.top;
    }
    return extent;
}

// How near the block's lines are to one kind each: the cube of the largest count of one kind,
// summed over its columns and rows. A uniform line counts most.
long nearness(const game::Board& board, const Extent& extent) {
    long sum = 0;
    const auto line = [&](auto cellAt, int length) {
        // Slot 0 takes the empty cells, which the search for the largest count leaves out.
        std::array<int, game::tileKinds + 1> counts{};
        for (int index = 0; index < length; ++index) {
            ++counts[static_cast<std::size_t>(cellAt(index))];
        }
        long most = 0;
        for (int kind = 1; kind <= game::tileKinds; ++kind) {
            most = std::max<long>(most, counts[static_cast<std::size_t>(kind)]);
        }
        // In lines of four, counts of 4 and 2 give 64 + 8 = 72, but 3 and 3 only 54, so finishing
        // one line outweighs evening out two.
        sum += most * most * most;
    };
    const int width = extent.right - game::firstColumn + 1;
    const int height = game::lastRow - extent.top + 1;
    for (int x = game::firstColumn; x <= extent.right; ++x) {
        line([&](int index) { return board(x, extent.top + index); }, height);
    }
    for (int y = extent.top; y <= game::lastRow; ++y) {
        line([&](int index) { return board(game::firstColumn + index, y); }, width);
    }
    return sum;
}

// By extentOf's measure each column's bottom and each row's first cell are filled, so a uniform
// line is never an empty one.
bool hasUniformLine(const game::Board& board, const Extent& extent) {
    const auto uniform = [](auto cellAt, int length) {
        for (int index = 1; index < length; ++index) {
            if (cellAt(index) != cellAt(0)) {
                return false;
            }
        }
        return length > 0;
    };
    const int width = extent.right - game::firstColumn + 1;
    const int height = game::lastRow - extent.top + 1;
    for (int x = game::firstColumn; x <= extent.right; ++x) {
        if (uniform([&](int index) { return board(x, extent.top + index); }, height)) {
            return true;
        }
    }
    for (int y = extent.top; y <= game::lastRow; ++y) {
        if (uniform([&](int index) { return board(game::firstColumn + index, y); }, width)) {
            return true;
        }
    }
    return false;
}

// The game's turn of the group at (x, y): three exchanges.
void turnGroup(game::Board& board, int x, int y) {
    // Cells a b over d c become b c over a d, a quarter turn anticlockwise; a fourth would restore
    // the group, hence mostTurnsOfAGroup.
    std::swap(board(x, y), board(x + 1, y));
    std::swap(board(x + 1, y), board(x + 1, y + 1));
    std::swap(board(x + 1, y + 1), board(x, y + 1));
}

constexpr KeyPress arrow(std::uint8_t scanCode) {
    return {0, scanCode};
}

}  // namespace

KeyPress AimingPlayer::nextKey(const game::GameState& state) {
    const game::Board& board = state.board;
    const Extent extent = extentOf(board);
    if (extent.right < game::firstColumn + 1 || extent.top > game::lastRow - 1 ||
        hasUniformLine(board, extent)) {
        aim_.reset();
        return {keys::enter, 0};  // a line to clear, or no block to work on
    }
    if (!aim_) {
        const long now = nearness(board, extent);
        long best = now;
        for (int y = std::max(extent.top, lowestCursorY); y <= highestCursorY; ++y) {
            for (int x = lowestCursorX; x < extent.right && x <= highestCursorX; ++x) {
                game::Board turned = board;
                for (int turns = 1; turns <= mostTurnsOfAGroup; ++turns) {
                    turnGroup(turned, x, y);
                    const long reached = nearness(turned, extent);
                    // Only a strict gain counts, so a tie keeps the earlier find, and equal boards
                    // are not turned back and forth.
                    if (reached > best) {
                        best = reached;
                        aim_ = Aim{x, y, turns};
                    }
                }
            }
        }
        if (!aim_) {
            return {keys::enter, 0};  // nothing better within one group: let the block grow
        }
    }
    const int cursorX = static_cast<int>(state.cursorX);
    const int cursorY = static_cast<int>(state.cursorY);
    if (cursorX != aim_->x) {
        return arrow(cursorX < aim_->x ? keys::scan::right : keys::scan::left);
    }
    if (cursorY != aim_->y) {
        return arrow(cursorY < aim_->y ? keys::scan::down : keys::scan::up);
    }
    if (--aim_->turns == 0) {
        aim_.reset();  // the next key looks at the board anew
    }
    return {keys::space, 0};
}

}  // namespace pinwheel::soak
