// The status line at the top right: the score in columns 31..36, the heart in 37, the level in
// 38..39, repainted whole by every award, with the score held at its cap.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "game_fixture.h"
#include "screen_text.h"

namespace pinwheel::testing {
namespace {

constexpr int statusRow = 2;
constexpr int firstStatusColumn = 31;
constexpr int heartColumn = 37;
constexpr int lastStatusColumn = 39;
constexpr std::uint8_t numbersColour = 255;
constexpr std::uint8_t heartColour = 216;
constexpr std::uint8_t heartCode = 3;
constexpr float scoreCap = 999'990;

// Whether the pixel lies in one of the line's nine character cells.
bool inStatusLine(int x, int y) {
    return y >= 8 * (statusRow - 1) && y < 8 * statusRow && x >= 8 * (firstStatusColumn - 1) &&
           x < 8 * lastStatusColumn;
}

class StatusLineTest : public GameTest {
  protected:
    void SetUp() override { prepareScreen(); }

    // The score's six positions and the level's two as they stand on the screen, and whether
    // the heart stands between them.
    std::string scoreShown() const {
        return screenText(machine, statusRow, firstStatusColumn, 6, numbersColour);
    }
    std::string levelShown() const {
        return screenText(machine, statusRow, heartColumn + 1, 2, numbersColour);
    }
    bool heartShown() const { return cellShows(statusRow, heartColumn, heartCode, heartColour); }
};

struct StatusCase {
    float scoreBefore;
    float level;
    float amount;
    float scoreAfter;
    std::string_view scoreText;  // columns 31..36
    std::string_view levelText;  // columns 38..39
};

const std::vector<StatusCase> statusCases = {
    {0, 0, 0, 0, "     0", " 0"},
    {0, 5, 1'234, 1'234, "  1234", " 5"},
    {600, 1, 15, 615, "   615", " 1"},
    {999'800, 9, 190, scoreCap, "999990", " 9"},  // the cap reached exactly
    {999'990, 9, 0, scoreCap, "999990", " 9"},
    {999'000, 10, 4'800, scoreCap, "999990", "10"},  // past the cap
    {scoreCap, 10, 15, scoreCap, "999990", "10"},    // later awards leave it there
    {999'975, 99, 15, scoreCap, "999990", "99"},     // one short of 999999 and past the cap
    {123'450, 12, 200, 123'650, "123650", "12"},
};

TEST_F(StatusLineTest, TheLineShowsTheScoreTheHeartAndTheLevelInTheirColumns) {
    for (const StatusCase& c : statusCases) {
        state.score = c.scoreBefore;
        state.level = c.level;
        const float amount = c.amount;
        game.updateStatus(amount);
        EXPECT_EQ(state.score, c.scoreAfter) << c.scoreBefore << " + " << c.amount;
        EXPECT_EQ(scoreShown(), c.scoreText) << c.scoreBefore << " + " << c.amount;
        EXPECT_TRUE(heartShown()) << c.scoreBefore << " + " << c.amount;
        EXPECT_EQ(levelShown(), c.levelText) << "level " << c.level;
        EXPECT_EQ(state.level, c.level);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(machine.textColour(), heartColour);
        EXPECT_EQ(machine.printRow(), 3);
        EXPECT_EQ(machine.printColumn(), 1);
    }
}

TEST_F(StatusLineTest, TheStartUpLineHasItsDigitsHeartAndBlanksWhereTheyBelong) {
    game.updateStatus(0);
    for (int column = firstStatusColumn; column <= 35; ++column) {
        EXPECT_TRUE(cellShows(statusRow, column, ' ', 0)) << "column " << column;
    }
    EXPECT_TRUE(cellShows(statusRow, 36, '0', numbersColour));
    EXPECT_TRUE(cellShows(statusRow, heartColumn, heartCode, heartColour));
    EXPECT_TRUE(cellShows(statusRow, 38, ' ', 0));
    EXPECT_TRUE(cellShows(statusRow, lastStatusColumn, '0', numbersColour));
}

TEST_F(StatusLineTest, EveryPrintRepaintsTheNineCellsAndNothingBesideThem) {
    // Marks in every cell of the line and in the cells just outside it.
    machine.setTextColour(7);
    machine.setCursor(statusRow, firstStatusColumn - 1);
    machine.printText("XXXXXXXXXXX", LineEnd::No);
    const auto before = machine.surface().pixels;
    state.score = 45;
    state.level = 3;
    game.updateStatus(0);
    EXPECT_EQ(scoreShown(), "    45");
    EXPECT_TRUE(heartShown());
    EXPECT_EQ(levelShown(), " 3");
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!inStatusLine(x, y)) {
                ASSERT_EQ(machine.pixel(x, y), before[x + 320 * y]) << x << ", " << y;
            }
        }
    }
    EXPECT_TRUE(cellShows(statusRow, firstStatusColumn - 1, 'X', 7));
    EXPECT_TRUE(cellShows(statusRow, lastStatusColumn + 1, 'X', 7));
}

TEST_F(StatusLineTest, OnAClearedScreenTheLineIsAllThereIs) {
    state.score = 7'350;
    state.level = 11;
    machine.clearScreen();
    game.updateStatus(0);
    EXPECT_EQ(scoreShown(), "  7350");
    EXPECT_TRUE(heartShown());
    EXPECT_EQ(levelShown(), "11");
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!inStatusLine(x, y)) {
                ASSERT_EQ(machine.pixel(x, y), 0) << x << ", " << y;
            }
        }
    }
}

TEST_F(StatusLineTest, PerTileAwardsReachTheCapExactlyAndStayThere) {
    const float perTile = 15;
    for (int award = 0; award < 66'665; ++award) {
        game.updateStatus(perTile);
    }
    EXPECT_EQ(state.score, scoreCap - perTile);
    game.updateStatus(perTile);
    EXPECT_EQ(state.score, scoreCap);
    game.updateStatus(perTile);
    EXPECT_EQ(state.score, scoreCap);
    EXPECT_EQ(scoreShown(), "999990");
}

TEST_F(StatusLineTest, AnUpdateAllocatesNothing) {
    game.updateStatus(0);  // anything done once is done
    state.score = 999'000;
    state.level = 42;
    const float award = 2'400;
    AllocationCounter allocations;
    game.updateStatus(award);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(scoreShown(), "999990");
}

}  // namespace
}  // namespace pinwheel::testing
