/*
 * Checks the 256 default colours, the port that changes them one component at a time, and what a
 * switch of screen mode clears or keeps. The palette is one flat array with red, green and blue in
 * turn for each entry, and the expected hues are computed here from a rule instead of being copied
 * from a table. The port keeps a position between writes, so a test sets the write index before it
 * writes components. Programs begin on the text console, which is why the port tests enter
 * graphics mode first.
 */
#include <array>
#include <tuple>

#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

using Rgb = std::array<int, 3>;

// Entry n starts at index 3 * n, so entry 7 has its red at 21. The entry must lie in 0..255;
// nothing here checks it.
Rgb entryOf(const Palette& palette, int entry) {
    return {palette[3 * entry], palette[3 * entry + 1], palette[3 * entry + 2]};
}

// The ring of 24 hues walked as the construction rule tells it: start at (L, L, H), then each
// component in turn rises or falls through the three steps to the other end.
std::array<Rgb, 24> walkRing(int high, int low, std::array<int, 3> steps) {
    // Six moves of four entries each fill the 24 places exactly.
    std::array<Rgb, 24> ring{};
    Rgb colour = {low, low, high};
    enum Component { red = 0, green = 1, blue = 2 };
    struct Move {
        Component component;
        bool rises;
    };
    // The order matters: each move starts from the corner where the one before it ended, and the
    // sixth brings the colour back to (L, L, H), closing the ring.
    const std::array<Move, 6> moves = {
        {{red, true}, {blue, false}, {green, true}, {red, false}, {blue, true}, {green, false}}};
    int index = 0;
    for (const Move& move : moves) {
        ring[index++] = colour;
        for (int step = 0; step < 3; ++step) {
            // The steps are listed in rising order and read backwards for a fall. With 16, 31, 47
            // the first move gives reds of 0, 16, 31, 47, and the second gives blues of 63, 47,
            // 31, 16.
            colour[move.component] = move.rises ? steps[step] : steps[2 - step];
            ring[index++] = colour;
        }
        // The far end is set but not stored here, because the next move stores it as its first
        // entry. Storing it in both places would double each corner and overrun the ring.
        colour[move.component] = move.rises ? high : low;
    }
    return ring;
}

TEST(DefaultPalette, EveryEntryFollowsTheConstructionRule) {
    const Palette& palette = defaultPalette();
    const std::array<Rgb, 16> standard = {{{0, 0, 0},
                                           {0, 0, 42},
                                           {0, 42, 0},
                                           {0, 42, 42},
                                           {42, 0, 0},
                                           {42, 0, 42},
                                           {42, 21, 0},
                                           {42, 42, 42},
                                           {21, 21, 21},
                                           {21, 21, 63},
                                           {21, 63, 21},
                                           {21, 63, 63},
                                           {63, 21, 21},
                                           {63, 21, 63},
                                           {63, 63, 21},
                                           {63, 63, 63}}};
    const std::array<int, 16> greys = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Entries 0..15 are the standard colours and 16..31 the greys, so one loop covers both.
    for (int entry = 0; entry < 16; ++entry) {
        EXPECT_EQ(entryOf(palette, entry), standard[entry]) << "entry " << entry;
        const int grey = greys[entry];
        EXPECT_EQ(entryOf(palette, 16 + entry), (Rgb{grey, grey, grey})) << "entry " << 16 + entry;
    }
    // Each row is high, low and the three steps between them, for three brightnesses (63, 28, 16)
    // with three lows each.
    const std::array<std::tuple<int, int, std::array<int, 3>>, 9> rings = {{
        {63, 0, {16, 31, 47}},
        {63, 31, {39, 47, 55}},
        {63, 45, {49, 54, 58}},
        {28, 0, {7, 14, 21}},
        {28, 14, {17, 21, 24}},
        {28, 20, {22, 24, 26}},
        {16, 0, {4, 8, 12}},
        {16, 8, {10, 12, 14}},
        {16, 11, {12, 13, 15}},
    }};
    for (int ring = 0; ring < 9; ++ring) {
        const auto& [high, low, steps] = rings[ring];
        const auto expected = walkRing(high, low, steps);
        for (int hue = 0; hue < 24; ++hue) {
            // Ring 3, hue 4 is entry 32 + 72 + 4 = 108, which must be (28, 0, 28). The last ring
            // ends at 247, and the loop below takes the remaining eight entries.
            const int entry = 32 + 24 * ring + hue;
            EXPECT_EQ(entryOf(palette, entry), expected[hue]) << "entry " << entry;
        }
    }
    for (int entry = 248; entry < 256; ++entry) {
        EXPECT_EQ(entryOf(palette, entry), (Rgb{0, 0, 0})) << "entry " << entry;
    }
}

TEST(DefaultPalette, TheLogoColoursAreWhereTheLogoExpectsThem) {
    const Palette& palette = defaultPalette();
    // Written out as plain numbers, so these entries stay pinned even if walkRing and the palette
    // were changed together.
    const std::array<std::pair<int, Rgb>, 12> named = {{
        {104, {0, 0, 28}},
        {105, {7, 0, 28}},
        {106, {14, 0, 28}},
        {107, {21, 0, 28}},
        {108, {28, 0, 28}},
        {109, {28, 0, 21}},
        {44, {63, 63, 0}},
        {41, {63, 16, 0}},
        {40, {63, 0, 0}},
        {27, {40, 40, 40}},
        {30, {56, 56, 56}},
        {15, {63, 63, 63}},
    }};
    for (const auto& [entry, colour] : named) {
        EXPECT_EQ(entryOf(palette, entry), colour) << "entry " << entry;
    }
}

class PalettePortTest : public MachineTest {};

TEST_F(PalettePortTest, StoresTheLowSixBitsOfEachValue) {
    enterGraphicsMode();
    // Values are masked, not clamped: 64 becomes 0 instead of 63, and 100 = 64 + 36 becomes 36.
    // Negative values keep their low bits too, so -1 gives 63.
    const std::array<std::pair<int, int>, 7> cases = {
        {{0, 0}, {63, 63}, {64, 0}, {-1, 63}, {100, 36}, {255, 63}, {-64, 0}}};
    for (const auto& [value, stored] : cases) {
        // Set again for each case, since every write moves the port on and the next value would
        // otherwise land in green.
        machine.setPaletteWriteIndex(7);
        machine.writePaletteComponent(value);
        EXPECT_EQ(machine.surface().palette[21], stored) << "value " << value;
    }
}

TEST_F(PalettePortTest, MovesRedGreenBlueThenToTheNextEntryWrappingAfter255) {
    enterGraphicsMode();
    machine.setPaletteWriteIndex(255);
    for (const int value : {1, 2, 3, 4, 5, 6}) {
        machine.writePaletteComponent(value);
    }
    // The first three writes fill entry 255 and the other three carry on into entry 0 without a
    // new index.
    EXPECT_EQ(entryOf(machine.surface().palette, 255), (Rgb{1, 2, 3}));
    EXPECT_EQ(entryOf(machine.surface().palette, 0), (Rgb{4, 5, 6}));
}

TEST_F(PalettePortTest, SettingTheWriteIndexStartsAgainAtRed) {
    enterGraphicsMode();
    machine.setPaletteWriteIndex(10);
    machine.writePaletteComponent(9);
    machine.setPaletteWriteIndex(10);
    machine.writePaletteComponent(33);
    // Green 63 and blue 21 are entry 10's default values, untouched. Had the port not gone back to
    // red, the 33 would have landed in green and left (9, 33, 21).
    EXPECT_EQ(entryOf(machine.surface().palette, 10), (Rgb{33, 63, 21}));
}

class ScreenModeTest : public MachineTest {};

TEST_F(ScreenModeTest, ProgramsStartOnTheTextConsole) {
    EXPECT_EQ(machine.screenMode(), 0);
}

TEST_F(ScreenModeTest, EnteringModeThirteenFromTheConsoleClearsAndLoadsTheDefaultPalette) {
    enterGraphicsMode();
    // Palette, pixels and print position are all changed first, so that the reset below has
    // something to undo.
    machine.setPaletteWriteIndex(0);
    machine.writePaletteComponent(50);
    machine.printText("AB", LineEnd::No);
    // The way through the console is needed, because asking for mode 13 while it is active changes
    // nothing.
    machine.setScreenMode(0);
    machine.setScreenMode(13);
    EXPECT_EQ(machine.screenMode(), 13);
    EXPECT_EQ(countPixels(0), surfaceBytes);
    EXPECT_EQ(machine.surface().palette, defaultPalette());
    EXPECT_EQ(machine.printRow(), 1);
    EXPECT_EQ(machine.printColumn(), 1);
}

TEST_F(ScreenModeTest, EnteringTheModeAlreadyActiveKeepsSurfaceAndPalette) {
    enterGraphicsMode();
    machine.setPaletteWriteIndex(1);
    machine.writePaletteComponent(63);
    machine.setTextColour(1);
    machine.printText("X", LineEnd::No);
    // A copy, not a reference: a reference would follow the surface and compare it with itself.
    const Surface before = machine.surface();
    machine.setScreenMode(13);
    EXPECT_EQ(machine.surface().pixels, before.pixels);
    EXPECT_EQ(machine.surface().palette, before.palette);
}

TEST_F(ScreenModeTest, RefusesEveryOtherMode) {
    // 256 must not be cut down to its low byte, which would make it the valid mode 0.
    for (const int mode : {300, -1, 1, 12, 19, 255, 256}) {
        EXPECT_FATAL(machine.setScreenMode(mode), ErrorMessage::IllegalFunctionCall);
    }
    EXPECT_EQ(machine.screenMode(), 0);
}

TEST_F(ScreenModeTest, EnteringTheConsoleEmptiesIt) {
    machine.setTextColour(14);
    // The line end moves the cursor off the first row, so the zero row checked below shows a
    // reset. The console counts rows and columns from 0, unlike the graphics print position, which
    // starts at 1.
    machine.printText("Please wait...", LineEnd::Yes);
    EXPECT_FALSE(machine.console().empty());
    enterGraphicsMode();
    machine.setScreenMode(0);
    EXPECT_TRUE(machine.console().empty());
    EXPECT_EQ(machine.console().cursorRow(), 0);
    EXPECT_EQ(machine.console().cursorColumn(), 0);
}

}  // namespace
}  // namespace pinwheel::testing
