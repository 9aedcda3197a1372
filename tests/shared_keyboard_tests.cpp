// One keyboard for both programs: the game and the logo program it starts run on one platform and
// so on one key buffer, as on one PC. Keys waiting when the game starts the logo program go to
// it; keys the logo program leaves unread come back to the game, in order.

#include <gtest/gtest.h>

#include <vector>

#include "game_with_logo_fixture.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::testing {
namespace {

constexpr KeyPress up{0, keys::scan::up};
constexpr KeyPress down{0, keys::scan::down};
constexpr KeyPress left{0, keys::scan::left};
constexpr KeyPress right{0, keys::scan::right};
constexpr KeyPress space{keys::space, 0};
constexpr KeyPress escape{keys::escape, 0};

// While the game calibrates its speed ("Please wait..."), before it starts the logo program.
constexpr Nanoseconds duringCalibration = 500 * nanosecondsPerMillisecond;
// The logo (its pauses are ended only by keys that go down while they last, not by keys already
// waiting) has been drawn by 13.2 s; its title picture then waits for the space bar.
constexpr Nanoseconds atTitlePicture = 16 * nanosecondsPerSecond;
// By then a game whose logo program ended at atTitlePicture plays its second turn.
constexpr Nanoseconds inSecondTurn = 20 * nanosecondsPerSecond;

using SharedKeyboardTest = GameWithLogoTest;

TEST_F(SharedKeyboardTest, AnEscDuringPleaseWaitGoesToTheLogosKeyWaitAndTheGamePlays) {
    press(duringCalibration, {escape});
    press(atTitlePicture, {space});
    play(inSecondTurn);

    ASSERT_EQ(preludeRun.runs, 1);
    EXPECT_LT(preludeRun.endedAt, inSecondTurn);
    // The game was still playing when the run ended: the Esc was the logo's.
    EXPECT_GE(gameEndedAt, inSecondTurn);
    EXPECT_GT(game->state.calibrationCount, 0);
    EXPECT_EQ(game->state.firstTurn, 0);
}

TEST_F(SharedKeyboardTest, SpaceAndEscAtTheTitlePictureEndTheTitleAndThenTheGameInItsFirstPass) {
    press(duringCalibration, {space});
    press(atTitlePicture, {space, escape});
    play(inSecondTurn);

    ASSERT_EQ(preludeRun.runs, 1);
    // The space bar ended the title picture (the logo's key wait had taken the first one).
    EXPECT_GE(preludeRun.endedAt, atTitlePicture);
    EXPECT_LT(preludeRun.endedAt, atTitlePicture + nanosecondsPerSecond);
    // Ended by the Esc in its first turn's one pass: before the first deal, a second or so after
    // the logo program (the backdrop is drawn in between).
    EXPECT_LT(gameEndedAt, preludeRun.endedAt + 2 * nanosecondsPerSecond);
    EXPECT_EQ(game->state.firstTurn, 0);
    for (int y = game::firstRow; y <= game::lastRow; ++y) {
        for (int x = game::firstColumn; x <= game::lastColumn; ++x) {
            EXPECT_EQ(game->state.board(x, y), 0) << x << ", " << y;
        }
    }
}

TEST_F(SharedKeyboardTest, FifteenWaitingKeysCrossTheStartOfTheLogoAndComeBackInOrder) {
    // The logo's key wait takes the first, its title picture the second; the other 13 come back
    // to the game, which moves its cursor from (9, 6) by them in order: right twice (held at the
    // right edge), left three times, up twice, down once, left five times (held at the left edge).
    // Backwards they would leave it at (4, 5). A sixteenth key finds the buffer full.
    press(duringCalibration, {space, space, right, right, left, left, left, up, up, down, left,
                              left, left, left, left, right});
    play(inSecondTurn);

    ASSERT_EQ(preludeRun.runs, 1);
    EXPECT_GE(gameEndedAt, inSecondTurn);
    EXPECT_EQ(game->state.cursorX, 2);
    EXPECT_EQ(game->state.cursorY, 5);
}

TEST_F(SharedKeyboardTest, KeysTheLogoProgramDoesNotReadAreTheGamesNext) {
    // Pressed while the title picture waits for the space bar, before it: the title reads and
    // drops the first two, and the game gets only what came after the space bar.
    press(duringCalibration, {space});
    press(atTitlePicture, {left, left, space, down, down});
    play(inSecondTurn);

    EXPECT_EQ(game->state.cursorX, 9);
    EXPECT_EQ(game->state.cursorY, 8);
}

}  // namespace
}  // namespace pinwheel::testing
