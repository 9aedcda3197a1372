// The turn: the start-up's seed, the speed calibration and the turn clock with its time bar,
// and the player phase with its cursor, keys and turns of the cursor group.

#include <gtest/gtest.h>

#include <vector>

#include "allocation_counter.h"
#include "game_fixture.h"
#include "machine/program_entry.h"

namespace pinwheel::testing {
namespace {

// The full bar has the first colour and each pass draws its line over it in the second, so a
// pixel's colour tells whether a line was drawn there.
constexpr std::uint8_t timeBarColour = 114;
constexpr std::uint8_t progressColour = 7;

// Drives the game's turn by hand: startTurn first, then either single passes or a whole
// playerPhase. Keys are scripted for the present emulated time, so that one of the next passes
// reads them.
class TurnTest : public GameTest {
  protected:
    void SetUp() override { prepareScreen(); }

    // Runs passes until one has read a key; answers how many it took.
    int passesUntilAKeyIsRead() {
        // The bound keeps a test from running forever when its key never arrives; the 0 returned
        // then cannot be taken for a count, which starts at 1.
        for (int passes = 1; passes < 100; ++passes) {
            game.playerPass();
            if (!state.key.empty()) {
                return passes;
            }
        }
        ADD_FAILURE() << "no key was read";
        return 0;
    }

    // Runs a whole turn of the player loop (without the full bar at its end); answers its passes.
    int passesOfATurn() {
        game.startTurn();
        // Starts at 1 because the pass that ends the loop counts too: when the third call answers
        // true, the loop has added only two.
        int passes = 1;
        while (!game.playerPass()) {
            ++passes;
        }
        return passes;
    }
};

// Turning the cursor group.

TEST_F(TurnTest, TurningMovesTheFourTilesOnePlaceCounterClockwise) {
    // The block lies in the bottom left corner of the board, columns 2 and 3, rows 9 and 10, so
    // the cursor's cell is its top left tile.
    layBlock({"12", "43"});
    state.cursorX = 2;
    state.cursorY = 9;
    game.turnGroup();
    EXPECT_EQ(state.board(2, 9), 2);   // top left
    EXPECT_EQ(state.board(3, 9), 3);   // top right
    EXPECT_EQ(state.board(2, 10), 1);  // bottom left
    EXPECT_EQ(state.board(3, 10), 4);  // bottom right
    // Counts from 2 because one turn is already done; four quarter turns bring each tile back to
    // its place.
    for (int turn = 2; turn <= 4; ++turn) {
        game.turnGroup();
    }
    EXPECT_EQ(state.board(2, 9), 1);
    EXPECT_EQ(state.board(3, 9), 2);
    EXPECT_EQ(state.board(2, 10), 4);
    EXPECT_EQ(state.board(3, 10), 3);
}

// The turn clock.

TEST_F(TurnTest, ATurnLastsThePassesItsLengthGives) {
    struct Case {
        float calibrationCount;
        int passes;
    };
    // 1 + 0.1 × passes, summed in single precision, reaching calibrationCount × 0.25: the sum's
    // rounding makes a long turn some 25 passes shorter than 10 × turnLength − 10.
    const std::vector<Case> cases = {{4, 1}, {1, 1}, {5, 3}, {8, 10}, {40, 90}, {20'000, 49'965}};
    // A count of 5 gives a length of 1.25: the clock reads 1.1, 1.2, then 1.3, so the third pass
    // ends the turn. With a length of 1 or less the first pass already does.
    for (const Case& c : cases) {
        state.calibrationCount = c.calibrationCount;
        state.turnLength = c.calibrationCount * 0.25f;
        EXPECT_EQ(passesOfATurn(), c.passes) << c.calibrationCount;
    }
}

TEST_F(TurnTest, TheFirstTurnLastsOnePassWhateverKeyItReads) {
    // The empty entry stands for no key at all and is not pressed below.
    const std::vector<KeyPress> keys = {{}, {' ', 0}, {0, keys::scan::right}, {'x', 0}};
    for (const KeyPress& key : keys) {
        state.firstTurn = 1;
        state.cursorX = 9;
        if (key.character != 0 || key.scanCode != 0) {
            pressKeys({key});
        }
        // Each pass polls the keyboard once, so one poll over the whole phase means that it had a
        // single pass.
        const std::uint64_t polls = machine.callCount(Operation::PollKey);
        game.startTurn();
        game.playerPhase();
        EXPECT_EQ(machine.callCount(Operation::PollKey) - polls, 1u);
        EXPECT_EQ(state.firstTurn, 0);
        // An arrow moves the cursor even then; the space bar has no block to turn.
        EXPECT_EQ(state.cursorX, key.scanCode == keys::scan::right ? 10 : 9);
    }
}

TEST_F(TurnTest, EnterEndsTheTurnAfterItsPassWithThatPassesProgressLine) {
    struct Case {
        float turnLength;
        int lineY;  // (turnLength + 0.1) × 100 / turnLength, to the nearest pixel
    };
    // Enter brings the clock to the turn's length and the pass still adds its 0.1. For a length of
    // 2 the line is at 2.1 × 100 / 2 = 105, below the bar's last row of 100; for 5000 it rounds to
    // 100.
    const std::vector<Case> cases = {{100, 100}, {10, 101}, {5000, 100}, {2, 105}};
    for (const Case& c : cases) {
        state.turnLength = c.turnLength;
        // Wipes the line of the case before, which could otherwise pass for this one's.
        game.drawFullTimeBar();
        game.startTurn();
        headless::scriptKey(platform, machine.emulatedTime(), {keys::enter, 0});
        const int passes = passesUntilAKeyIsRead();
        EXPECT_TRUE(state.turnClock >= state.turnLength);
        EXPECT_EQ(state.turnClock, c.turnLength + 0.1f);
        EXPECT_GE(passes, 1);
        for (int x = 2; x <= 6; ++x) {
            EXPECT_EQ(machine.pixel(x, c.lineY), progressColour) << c.turnLength;
        }
    }
}

TEST_F(TurnTest, AShortTurnSkipsRowsOfTheBarAndTheBarIsDrawnFullAgain) {
    // The first pass brings the clock to 1.1, and 1.1 × 100 / 5 = 22; each further 0.1 adds 2, so
    // forty passes reach row 100.
    state.turnLength = 5;  // the line moves 2 pixels a pass: y = 22, 24, … 100
    game.drawFullTimeBar();
    passesOfATurn();
    for (int y = 22; y <= 100; y += 2) {
        EXPECT_EQ(machine.pixel(4, y), progressColour) << y;
        // The row between two lines keeps the bar's colour. Row 101 is no part of the bar, so for
        // y = 100 the pixel is only compared with itself.
        EXPECT_EQ(machine.pixel(4, y + 1), y < 100 ? timeBarColour : machine.pixel(4, y + 1));
    }
    EXPECT_EQ(machine.pixel(4, 21), timeBarColour);
    game.drawFullTimeBar();
    for (int y = 2; y <= 100; ++y) {
        EXPECT_EQ(machine.pixel(2, y), timeBarColour);
        EXPECT_EQ(machine.pixel(6, y), timeBarColour);
    }
}

TEST_F(TurnTest, PlayerPhaseEndsWithTheBarFullAlsoAfterEnter) {
    state.turnLength = 100;
    game.startTurn();
    headless::scriptKey(platform, machine.emulatedTime(), {keys::enter, 0});
    // Unlike a bare playerPass, the phase draws the bar full again when its last pass is done,
    // which also covers the line that Enter left at row 100.
    game.playerPhase();
    for (int y = 2; y <= 100; ++y) {
        EXPECT_EQ(machine.pixel(4, y), timeBarColour) << y;
    }
}

// The calibration.

TEST(Calibration, CountsOneWholeSecondWhereverWithinASecondItStarts) {
    std::vector<float> counts;
    // The starts lie at and around the half second and at both ends of a second. The last is 59.70
    // s past the minute, so its counted second runs across the change of minute.
    for (const Nanoseconds startHundredths : {0, 1, 49, 50, 51, 99, 6'000 - 30}) {
        PlatformOptions options;
        options.startTimeOfDay =
            12 * 3600 * nanosecondsPerSecond + startHundredths * 10 * nanosecondsPerMillisecond;
        Platform platform(options);
        Machine machine(platform);
        game::Game game(machine);
        game.calibrateSpeed();
        EXPECT_EQ(game.state.turnLength, game.state.calibrationCount * 0.25f);
        counts.push_back(game.state.calibrationCount);
    }
    for (const float count : counts) {
        EXPECT_GE(count, 1);
        // The passes fall differently within the second for each start, so a count may differ by
        // one.
        EXPECT_NEAR(count, counts.front(), 1) << "a whole second's passes, whatever the start";
    }
    // A pass is one reading of the clock text, at the emulated machine's cost of one.
    EXPECT_NEAR(counts.front(),
                static_cast<double>(nanosecondsPerSecond) / costOf(Operation::ClockText).perCall,
                2);
}

// The count of a calibration started at 12:00:00.00 with the host stalled for `length` at `at`
// of its clock (none for a length of 0); the calibration second runs from 0.5 s to 1.5 s.
float countWithStall(Nanoseconds at, Nanoseconds length) {
    Platform platform;
    if (length > 0) {
        // Has to be set before calibrateSpeed, which runs the clock past this moment.
        headless::stallAt(platform, at, length);
    }
    Machine machine(platform);
    game::Game game(machine);
    game.calibrateSpeed();
    EXPECT_EQ(game.state.turnLength, game.state.calibrationCount * 0.25f);
    return game.state.calibrationCount;
}

TEST(Calibration, AStallOfTheHostUpToTwoSecondsChangesNothing) {
    const float undisturbed = countWithStall(0, 0);
    // The moments lie before the counted second, on and next to its edges at 500 and 1,500 ms, and
    // inside it.
    for (const Nanoseconds atMs : {100, 499, 500, 501, 700, 1'000, 1'250, 1'499, 1'500}) {
        for (const Nanoseconds lengthMs : {60, 300, 1'000, 2'000}) {
            // Compared exactly, without the tolerance used for different starts: the start is the
            // same here, so a stall that is made up for may not cost even one pass.
            EXPECT_EQ(countWithStall(atMs * nanosecondsPerMillisecond,
                                     lengthMs * nanosecondsPerMillisecond),
                      undisturbed)
                << "a stall of " << lengthMs << " ms at " << atMs << " ms";
        }
    }
}

TEST(Calibration, ALongerStallMovesTheClockOnAndShortensTheCount) {
    const float undisturbed = countWithStall(0, 0);
    for (const Nanoseconds atMs : {600, 1'000, 1'400}) {
        const float count =
            countWithStall(atMs * nanosecondsPerMillisecond, 2'500 * nanosecondsPerMillisecond);
        EXPECT_LT(count, undisturbed) << "a stall of 2.5 s at " << atMs << " ms";
        // The counted second starts at 500 ms and is over when the stall ends, so only the passes
        // before it count: a stall at 600 ms leaves (600 − 500) / 1,000, a tenth of the
        // undisturbed count. The tolerance is 2 % of that count.
        EXPECT_NEAR(count, undisturbed * (atMs - 500) / 1'000.0, undisturbed / 50)
            << "the passes before the stall, at " << atMs << " ms";
    }
}

TEST(StartUp, SeedsTheRandomNumbersFromTheClockText) {
    struct Case {
        int hours, minutes, seconds;
        double seed;  // s + h / (s + 1)
    };
    // The minutes play no part: 9:30:00 gives 0 + 9 / 1 = 9. At 12:00:07 the seed is 7 + 12 / 8 =
    // 8.5.
    const std::vector<Case> cases = {
        {12, 0, 7, 7 + 12.0 / 8}, {0, 0, 0, 0}, {23, 59, 59, 59 + 23.0 / 60}, {9, 30, 0, 9}};
    for (const Case& c : cases) {
        PlatformOptions options;
        options.startTimeOfDay =
            ((c.hours * 60 + c.minutes) * 60 + c.seconds) * nanosecondsPerSecond;
        Platform platform(options);
        Machine machine(platform);
        game::Game game(machine);
        game.seedFromClock();
        // A second machine seeded directly with the expected number must end in the same random
        // state, which checks the seed without drawing from either.
        Platform otherPlatform;
        Machine other(otherPlatform);
        other.seedRandom(c.seed);
        EXPECT_EQ(machine.randomState(), other.randomState()) << c.hours << ":" << c.seconds;
    }
}

// The cursor and the keys.

TEST_F(TurnTest, TheCursorsFourOutlinesTakeFreshRandomColours) {
    machine.seedRandom(3.25);
    // This machine gets the same seed and foretells the game's colours. It stays in step only
    // while a turn's start draws no random number and a pass draws exactly four.
    Platform otherPlatform;
    Machine other(otherPlatform);
    other.seedRandom(3.25);
    for (int pass = 0; pass < 3; ++pass) {
        game.startTurn();
        game.playerPass();
        // The order matters, since each cell takes the next number: top left, top right, bottom
        // left, bottom right.
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            // A number from 0 up to but not including 1 gives a colour from 1 to 255, so 0 never
            // occurs; 0.5 gives 127 + 1 = 128.
            const int colour = static_cast<int>(other.nextRandom() * 255) + 1;
            // Cells are 16 pixels wide and high, and the cursor stands at column 9, row 6, so the
            // group's top left pixel is (144, 96).
            const int left = 16 * (9 + dx);
            const int top = 16 * (6 + dy);
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(machine.pixel(left + i, top), colour);
                EXPECT_EQ(machine.pixel(left + i, top + 15), colour);
                EXPECT_EQ(machine.pixel(left, top + i), colour);
                EXPECT_EQ(machine.pixel(left + 15, top + i), colour);
            }
            EXPECT_TRUE(colour >= 1 && colour <= 255);
        }
    }
}

TEST_F(TurnTest, AnArrowAtItsBoundErasesAndRedrawsTheCursorInPlace) {
    struct Case {
        std::uint8_t scan;
        float x, y;
    };
    // The cursor's place is the top left cell of a group of two by two. On columns 2 to 11 and
    // rows 1 to 10 it can therefore stand at 2 to 10 across and 1 to 9 down.
    const std::vector<Case> cases = {{keys::scan::left, 2, 4},
                                     {keys::scan::right, 10, 4},
                                     {keys::scan::up, 5, 1},
                                     {keys::scan::down, 5, 9}};
    for (const Case& c : cases) {
        state.cursorX = c.x;
        state.cursorY = c.y;
        game.startTurn();
        // Draws the outline first, so that the arrow has something to erase.
        game.playerPass();
        headless::scriptKey(platform, machine.emulatedTime(), {0, c.scan});
        const std::uint64_t puts = machine.callCount(Operation::PutBlock);
        passesUntilAKeyIsRead();
        EXPECT_EQ(machine.callCount(Operation::PutBlock) - puts, 4u);  // the four cells erased
        EXPECT_EQ(state.cursorX, c.x);
        EXPECT_EQ(state.cursorY, c.y);
        for (int dx = 0; dx < 2; ++dx) {
            for (int dy = 0; dy < 2; ++dy) {
                EXPECT_TRUE(
                    cellShowsBackdrop(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy));
            }
        }
        game.playerPass();  // the next pass draws it again, where it was
        // The corner pixel belongs to the outline and the one diagonally inside it does not, so
        // two different colours show that the outline is back.
        EXPECT_NE(machine.pixel(16 * static_cast<int>(c.x), 16 * static_cast<int>(c.y)),
                  machine.pixel(16 * static_cast<int>(c.x) + 1, 16 * static_cast<int>(c.y) + 1));
    }
}

TEST_F(TurnTest, TheArrowsMoveTheCursorOneCell) {
    struct Case {
        std::uint8_t scan;
        float x, y;
    };
    const std::vector<Case> cases = {{keys::scan::left, 8, 6},
                                     {keys::scan::right, 10, 6},
                                     {keys::scan::up, 9, 5},
                                     {keys::scan::down, 9, 7}};
    for (const Case& c : cases) {
        // Put back for each case, since the arrow of the case before has moved the cursor.
        state.cursorX = 9;
        state.cursorY = 6;
        game.startTurn();
        headless::scriptKey(platform, machine.emulatedTime(), {0, c.scan});
        passesUntilAKeyIsRead();
        EXPECT_EQ(state.cursorX, c.x);
        EXPECT_EQ(state.cursorY, c.y);
    }
}

TEST_F(TurnTest, SpaceOutsideTheBlockDoesNothingAndSoundsNothing) {
    layBlock({"123", "231", "312"});  // columns 2..4, rows 8..10
    // The whole group must lie on the block. At (2, 7) its upper row is above the block, at (4, 9)
    // and (4, 8) its right column is beside it, and at (9, 6) it is clear of it.
    const std::vector<std::pair<float, float>> places = {{2, 7}, {4, 9}, {4, 8}, {9, 6}};
    for (const auto& [x, y] : places) {
        state.cursorX = x;
        state.cursorY = y;
        const game::Board before = state.board;
        game.startTurn();
        headless::scriptKey(platform, machine.emulatedTime(), {' ', 0});
        const std::uint64_t puts = machine.callCount(Operation::PutBlock);
        passesUntilAKeyIsRead();
        // Not even the cursor is erased, unlike after an arrow that cannot move it.
        EXPECT_EQ(machine.callCount(Operation::PutBlock), puts) << x << ", " << y;
        EXPECT_TRUE(headless::scheduledTones(platform).empty());
        for (int row = 1; row <= 10; ++row) {
            for (int column = 2; column <= 11; ++column) {
                EXPECT_EQ(state.board(column, row), before(column, row));
            }
        }
    }
}

TEST_F(TurnTest, SpaceInsideTheBlockTurnsTheGroupRedrawsItAndSoundsBothTones) {
    struct Case {
        std::vector<std::string_view> block;
        std::vector<float> after;  // top left, top right, bottom left, bottom right
    };
    const std::vector<Case> cases = {
        {{"12", "43"}, {2, 3, 1, 4}},
        {{"33", "33"}, {3, 3, 3, 3}},  // nothing visibly changes, yet all is drawn and heard
    };
    for (const Case& c : cases) {
        layBlock(c.block);
        state.cursorX = 2;
        state.cursorY = 9;
        game.startTurn();
        game.playerPass();  // the cursor outlines the group
        // The platform's list still holds the tones of the case before, so the new ones are found
        // from this index on.
        const std::size_t tones = headless::scheduledTones(platform).size();
        headless::scriptKey(platform, machine.emulatedTime(), {' ', 0});
        const std::uint64_t puts = machine.callCount(Operation::PutBlock);
        passesUntilAKeyIsRead();
        EXPECT_EQ(machine.callCount(Operation::PutBlock) - puts, 4u);
        // The outer parentheses keep the macro from splitting its argument at the commas within
        // the braces.
        EXPECT_EQ((std::vector<float>{state.board(2, 9), state.board(3, 9), state.board(2, 10),
                                      state.board(3, 10)}),
                  c.after);
        for (const auto& [x, y] : {std::pair{2, 9}, {3, 9}, {2, 10}, {3, 10}}) {
            EXPECT_TRUE(cellShowsBoard(x, y));  // the outline wiped by the redraw
        }
        const auto scheduled = headless::scheduledTones(platform);
        ASSERT_EQ(scheduled.size(), tones + 2);
        EXPECT_EQ(scheduled[tones].requestedHz, 100);
        EXPECT_EQ(scheduled[tones + 1].requestedHz, 150);
        EXPECT_EQ(scheduled[tones].lengthInSoundTicks, 9);
        EXPECT_EQ(scheduled[tones + 1].lengthInSoundTicks, 9);
    }
}

TEST_F(TurnTest, OneKeyAPassTheRestWaitingForLaterPassesAndTheNextTurn) {
    // The first pass brings the clock to 1.1, which is already past 1.05.
    state.turnLength = 1.05f;  // every turn one pass
    state.cursorX = 5;
    pressKeys({{0, keys::scan::right}, {0, keys::scan::right}, {0, keys::scan::right}});
    game.startTurn();
    game.playerPhase();
    EXPECT_EQ(state.cursorX, 6);
    game.startTurn();
    game.playerPhase();
    EXPECT_EQ(state.cursorX, 7);
    game.startTurn();
    game.playerPhase();
    EXPECT_EQ(state.cursorX, 8);
    // The three keys are used up, so a fourth turn leaves the cursor where it is.
    game.startTurn();
    game.playerPhase();
    EXPECT_EQ(state.cursorX, 8);
}

TEST_F(TurnTest, EscEndsTheProgramInThePass) {
    game.startTurn();
    headless::scriptKey(platform, machine.emulatedTime(), {keys::escape, 0});
    // The end of the program leaves the pass as an exception, so neither the pass nor the helper
    // returns.
    EXPECT_THROW(passesUntilAKeyIsRead(), ProgramEnd);
}

TEST_F(TurnTest, APlayerPassAllocatesNothing) {
    layBlock({"1234", "2341", "3412", "4123"});
    state.cursorX = 2;
    state.cursorY = 7;
    game.startTurn();
    game.playerPass();
    // The keys cover each kind of work in turn: a move to column 3, a turn of the group there with
    // its redraw and tones, a move down, and the end of the turn.
    for (const KeyPress key : {KeyPress{0, keys::scan::right}, KeyPress{' ', 0},
                               KeyPress{0, keys::scan::down}, KeyPress{keys::enter, 0}}) {
        headless::scriptKey(platform, machine.emulatedTime(), key);
        // Made only after the key is scripted, so that whatever the scripting allocates is not
        // counted.
        AllocationCounter allocations;
        passesUntilAKeyIsRead();
        EXPECT_EQ(allocations.count(), 0u);
    }
}

// The whole program's first turn.

TEST(FirstTurn, AnEscWaitingBeforeTheFirstTurnEndsTheProgramInItsOnlyPass) {
    ScratchDirectory scratch;
    copyGameData(scratch.path());
    Platform platform;
    // Due at time 0, so the key is waiting all through the start-up.
    headless::scriptKey(platform, 0, {keys::escape, 0});
    Machine machine(platform);
    game::Game game(machine);
    // Esc ends play() by an exception, which runProgram turns into the exit code 0.
    EXPECT_EQ(runProgram(machine, [&] { game.play(); }), 0);
    // The one poll is the first turn's only pass, so nothing in the start-up has read the keyboard
    // and taken the key.
    EXPECT_EQ(machine.callCount(Operation::PollKey), 1u);
    for (int y = 1; y <= 10; ++y) {
        for (int x = 2; x <= 11; ++x) {
            EXPECT_EQ(game.state.board(x, y), 0);  // no tile was dealt
        }
    }
    EXPECT_NE(headless::consoleOutput(platform).find("Please wait..."), std::string_view::npos);
}

}  // namespace
}  // namespace pinwheel::testing
