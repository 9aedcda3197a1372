// The resolution of a turn: clearing passes, chain stages, bonuses and per-tile awards, the
// collapse, levels, and the star flights that show each removal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "game_fixture.h"

namespace pinwheel::testing {
namespace {

using game::Outcome;

class ClearingPassesTest : public GameTest {
  protected:
    void SetUp() override { prepareScreen(); }

    // The chain stage of every star flight since `firstTone`: each flight opens with a tone of
    // 200 × stage Hz.
    std::vector<int> flightStages(std::size_t firstTone = 0) {
        const auto tones = headless::scheduledTones(platform);
        std::vector<int> stages;
        for (std::size_t index = firstTone; index < tones.size(); index += 22) {
            stages.push_back(tones[index].requestedHz / 200);
        }
        return stages;
    }

    // The playfield's rows 1..10 as strings of cell values, columns 2..11.
    std::vector<std::string> boardRows() const {
        std::vector<std::string> rows;
        for (int y = game::firstRow; y <= game::lastRow; ++y) {
            std::string row;
            for (int x = game::firstColumn; x <= game::lastColumn; ++x) {
                row += static_cast<char>('0' + static_cast<int>(state.board(x, y)));
            }
            rows.push_back(row);
        }
        return rows;
    }

    void expectScreenShowsBoard() const {
        for (int y = game::firstRow; y <= game::lastRow; ++y) {
            for (int x = game::firstColumn; x <= game::lastColumn; ++x) {
                EXPECT_TRUE(cellShowsBoard(x, y)) << "cell " << x << ", " << y;
            }
        }
    }
};

struct PassCase {
    const char* name;
    std::vector<std::string_view> block;  // rows from the top down to row 10
    float score;
    std::vector<int> flights;            // the chain stage of each star flight, in order
    std::vector<std::string> rowsAfter;  // rows 6..10 of the board after the resolution
};

TEST_F(ClearingPassesTest, RemovesUniformLinesPassByPassWithTheirBonusesAndAwards) {
    const std::vector<PassCase> cases = {
        // Row 10 goes: star along it, +200, five awards of 15; pass 2 finds rows 7..10.
        {"worked example",
         {"12412", "21124", "43241", "14312", "33333"},
         275,
         {1},
         {"0000000000", "1241200000", "2112400000", "4324100000", "1431200000"}},
        // The right column slides into the place of the left one and goes in the next pass.
        {"neighbouring columns",
         {"11234", "21243", "31214", "41223", "11234"},
         200 + 75 + 600 + 75,
         {1, 2},
         {"1340000000", "2430000000", "3140000000", "4230000000", "1340000000"}},
        // Both go in pass 1, the second with 30 per tile.
        {"columns one apart",
         {"11324", "21423", "31124", "41223", "11324"},
         200 + 75 + 200 + 150,
         {1, 1},
         {"1340000000", "2430000000", "3140000000", "4230000000", "1340000000"}},
        // The upper goes first, the lower (still in place) with 30 per tile.
        {"neighbouring rows",
         {"12341", "23412", "34123", "11111", "22222"},
         200 + 75 + 200 + 150,
         {1, 1},
         {"0000000000", "0000000000", "1234100000", "2341200000", "3412300000"}},
        // The row keeps the pass's width, so it waits for pass 2, at four tiles wide.
        {"a column and a row",
         {"12342", "13423", "14234", "12342", "11111"},
         200 + 75 + 600 + 60,
         {1, 2},
         {"0000000000", "2342000000", "3423000000", "4234000000", "2342000000"}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        state = game::GameState{};
        prepareScreen();
        const std::size_t tonesBefore = headless::scheduledTones(platform).size();
        layBlock(c.block);
        EXPECT_EQ(game.resolveTurn(), Outcome::GoesOn);
        EXPECT_EQ(state.score, c.score);
        EXPECT_EQ(flightStages(tonesBefore), c.flights);
        EXPECT_EQ(state.nothingCleared, 0);  // and so the block did not grow
        const std::vector<std::string> rows = boardRows();
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.end()), c.rowsAfter);
        for (int y = 1; y <= 5; ++y) {
            EXPECT_EQ(rows[static_cast<std::size_t>(y - 1)], "0000000000") << "row " << y;
        }
        expectScreenShowsBoard();
    }
}

TEST_F(ClearingPassesTest, ASingleTileIsAUniformColumnAndTheEmptiedBoardIsDealtAfresh) {
    layBlock({"3"});
    EXPECT_EQ(game.resolveTurn(), Outcome::GoesOn);
    EXPECT_EQ(state.score, 200 + 15);
    EXPECT_EQ(flightStages(), std::vector<int>{1});
    EXPECT_EQ(state.chain, 2);  // the second pass found the board empty
    for (int y = 1; y <= 10; ++y) {
        for (int x = 2; x <= 11; ++x) {
            EXPECT_EQ(state.board(x, y) != 0, x <= 6 && y >= 6) << x << ", " << y;
        }
    }
    expectScreenShowsBoard();
}

TEST_F(ClearingPassesTest, FromTheFifthPassOnTheChainStaysAtStageFive) {
    // Each removal makes the next line uniform: six passes that remove one line each.
    layBlock({"1123", "3323", "1222"});
    const std::uint64_t loads = machine.callCount(Operation::LoadPicture);
    game.resolveTurn();
    EXPECT_EQ(flightStages(), (std::vector<int>{1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(state.score, 14'580);
    EXPECT_EQ(machine.callCount(Operation::LoadPicture) - loads, 12u);  // two files a flight
}

TEST_F(ClearingPassesTest, NothingUniformMeansOnePassNoPointsAndGrowth) {
    layBlock({"12121", "21212", "12121", "21212", "12121"});
    EXPECT_EQ(game.resolveTurn(), Outcome::GoesOn);
    EXPECT_EQ(state.chain, 1);
    EXPECT_EQ(state.nothingCleared, 1);
    EXPECT_EQ(state.score, 0);
    EXPECT_TRUE(flightStages().empty());
    EXPECT_NE(state.board(7, 5), 0);  // grown by a column and a row
}

TEST_F(ClearingPassesTest, EverySeventhRemovalRaisesTheLevelAndShortensTheTurn) {
    state.turnLength = 5000;
    float expectedLength = 5000;
    for (int removal = 1; removal <= 21; ++removal) {
        game.countClear();
        if (removal % 7 == 0) {
            expectedLength = expectedLength * 0.9f;
        }
        EXPECT_EQ(state.level, static_cast<float>(removal / 7)) << removal;
        EXPECT_EQ(state.clearsTowardLevel, static_cast<float>(removal % 7)) << removal;
        EXPECT_EQ(state.turnLength, expectedLength) << removal;
    }
    EXPECT_EQ(state.turnLength, 3645.0f);  // 5000 × 0.9³ in single precision
}

TEST_F(ClearingPassesTest, NoLevelPastNinetyNineAndNoShorterTurns) {
    state.level = 99;
    state.turnLength = 123.5f;
    for (int removal = 1; removal <= 14; ++removal) {
        game.countClear();
    }
    EXPECT_EQ(state.level, 99);
    EXPECT_EQ(state.turnLength, 123.5f);
    EXPECT_EQ(state.clearsTowardLevel, 0);
}

TEST_F(ClearingPassesTest, AClearingPassWithItsStarFlightsAllocatesNothing) {
    layBlock({"12342", "13423", "14234", "12342", "11111"});
    AllocationCounter allocations;
    game.resolveTurn();
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(state.score, 935);
}

// The star flight.

struct FlightCase {
    game::Flight flight;
    int lane;
    int stage;
};

TEST_F(ClearingPassesTest, AStarFlightLeavesEveryPixelOfItsPathAsItWas) {
    layBlock({"1234123412", "2341234123", "3412341234", "4123412341", "1234123412", "2341234123",
              "3412341234", "4123412341", "1234123412", "2341234123"});
    const std::vector<FlightCase> cases = {{game::Flight::DownColumn, 11, 1},
                                           {game::Flight::AlongRow, 10, 3},
                                           {game::Flight::DownColumn, 2, 5},
                                           {game::Flight::AlongRow, 1, 2}};
    for (const FlightCase& c : cases) {
        const Surface before = machine.surface();
        const std::uint64_t puts = machine.callCount(Operation::PutBlock);
        game.flyStar(c.flight, c.lane, c.stage);
        EXPECT_EQ(machine.surface().pixels, before.pixels) << c.lane;
        // Eleven steps of mask and picture, ten restores on the way and one at the end.
        EXPECT_EQ(machine.callCount(Operation::PutBlock) - puts, 33u);
    }
}

TEST_F(ClearingPassesTest, AStarFlightLoadsItsTwoFilesAndPlaysTwentyTwoTones) {
    const std::uint64_t loads = machine.callCount(Operation::LoadPicture);
    game.flyStar(game::Flight::AlongRow, 4, 3);
    game.flyStar(game::Flight::AlongRow, 5, 3);
    EXPECT_EQ(machine.callCount(Operation::LoadPicture) - loads, 4u);
    const auto tones = headless::scheduledTones(platform);
    ASSERT_EQ(tones.size(), 44u);
    for (int step = 0; step < 11; ++step) {
        const int p = 15 * step;
        EXPECT_EQ(tones[2 * step].requestedHz, 600 + p);
        EXPECT_EQ(tones[2 * step + 1].requestedHz, 450 + p);
    }
    for (const Tone& tone : tones) {
        EXPECT_EQ(tone.lengthInSoundTicks, 9);
    }
    // The tones follow one another without a gap: the flight's pace is theirs.
    for (std::size_t index = 1; index < tones.size(); ++index) {
        EXPECT_EQ(tones[index].start, tones[index - 1].end);
    }
}

TEST_F(ClearingPassesTest, AMissingStarPictureStopsTheProgram) {
    std::filesystem::remove("star2.spm");
    EXPECT_FATAL(game.flyStar(game::Flight::DownColumn, 3, 2), ErrorMessage::FileNotFound);
}

}  // namespace
}  // namespace pinwheel::testing
