// The block update: growth after a turn that removed nothing, the end of the game when the
// block cannot grow, and the 5 × 5 deal on an empty board.

#include <gtest/gtest.h>

#include <vector>

#include "allocation_counter.h"
#include "game_fixture.h"

namespace pinwheel::testing {
namespace {

using game::Outcome;

class BlockGrowthTest : public GameTest {
  protected:
    void SetUp() override { prepareScreen(); }

    // A block of `width` × `height` tiles in which no column or row is uniform.
    void layStripedBlock(int width, int height) {
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                row += static_cast<char>('1' + (x + y) % 2);
            }
            rows.push_back(row);
        }
        layBlock(std::vector<std::string_view>(rows.begin(), rows.end()));
    }

    // Whether exactly the cells of columns 2..right and rows top..10 hold tiles, and the screen
    // shows every cell as the board holds it.
    void expectBlock(int right, int top) {
        for (int y = 1; y <= 10; ++y) {
            for (int x = 2; x <= 11; ++x) {
                const bool inside = x <= right && y >= top;
                EXPECT_EQ(state.board(x, y) != 0, inside) << x << ", " << y;
                EXPECT_TRUE(state.board(x, y) >= 0 && state.board(x, y) <= 4);
                EXPECT_TRUE(cellShowsBoard(x, y)) << x << ", " << y;
            }
        }
    }
};

TEST_F(BlockGrowthTest, TheFirstResolutionDealsTwentyFiveTilesInTheCorner) {
    machine.seedRandom(8.5);
    EXPECT_EQ(game.resolveTurn(), Outcome::GoesOn);
    expectBlock(6, 6);
    // The growth of the empty block drew four numbers, then each dealt cell one, row by row.
    Platform otherPlatform;
    Machine other(otherPlatform);
    other.seedRandom(8.5);
    for (int draw = 0; draw < 4; ++draw) {
        other.nextRandom();
    }
    for (int y = 6; y <= 10; ++y) {
        for (int x = 2; x <= 6; ++x) {
            EXPECT_EQ(state.board(x, y), static_cast<int>(4 * other.nextRandom()) + 1);
        }
    }
}

TEST_F(BlockGrowthTest, ATurnThatRemovesNothingAddsAColumnThenARow) {
    layStripedBlock(5, 5);
    machine.seedRandom(2);
    Platform otherPlatform;
    Machine other(otherPlatform);
    other.seedRandom(2);
    std::vector<float> kinds;
    for (int draw = 0; draw < 12; ++draw) {
        kinds.push_back(static_cast<float>(static_cast<int>(4 * other.nextRandom()) + 1));
    }
    EXPECT_EQ(game.resolveTurn(), Outcome::GoesOn);
    expectBlock(7, 5);
    // Column 7 from row 5 down takes draws 1..6, then row 5 from column 2 draws 7..12: the
    // corner keeps the row's tile.
    for (int y = 6; y <= 10; ++y) {
        EXPECT_EQ(state.board(7, y), kinds[static_cast<std::size_t>(y - 5)]);
    }
    for (int x = 2; x <= 7; ++x) {
        EXPECT_EQ(state.board(x, 5), kinds[static_cast<std::size_t>(6 + x - 2)]);
    }
}

TEST_F(BlockGrowthTest, ABlockThatSpansTheHeightOrTheWidthEndsTheGame) {
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{4, 10}, Case{10, 3}, Case{10, 10}}) {
        state = game::GameState{};
        prepareScreen();
        layStripedBlock(c.width, c.height);
        EXPECT_EQ(game.resolveTurn(), Outcome::Over) << c.width << " × " << c.height;
        EXPECT_EQ(state.gameOver, 1);
        expectBlock(c.width + 1, 11 - c.height);  // unchanged
    }
}

TEST_F(BlockGrowthTest, ABlockOfNineByNineGrowsToFillTheBoardThenEndsTheGame) {
    layStripedBlock(9, 9);
    machine.seedRandom(1);
    EXPECT_EQ(game.resolveTurn(), Outcome::GoesOn);
    expectBlock(11, 1);
    // Striped again so that nothing is uniform, the full board cannot grow.
    layStripedBlock(10, 10);
    EXPECT_EQ(game.resolveTurn(), Outcome::Over);
}

TEST_F(BlockGrowthTest, AGrowthAllocatesNothing) {
    layStripedBlock(3, 3);
    state.nothingCleared = 1;
    game.findBlockExtent();
    AllocationCounter allocations;
    game.updateBlock();
    EXPECT_EQ(allocations.count(), 0u);
    expectBlock(5, 7);
}

}  // namespace
}  // namespace pinwheel::testing
