/*
 * Pins down how fractional and oversized numbers become whole ones: the two ways of rounding a
 * half, then the wrap to signed 16 bits for coordinates and to 8 bits for colours, even past the
 * 64-bit range.
 */
#include <gtest/gtest.h>

#include <array>

#include "machine/numbers.h"

namespace pinwheel {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbourOrAwayFromZero) {
    struct Case {
        double value;
        double halfEven;
        double awayFromZero;
    };
    // 0.49999997 catches rounding done by adding 0.5 in single precision, where the sum becomes 1.
    const std::array<Case, 10> cases = {{
        {2.5, 2, 3},
        {3.5, 4, 4},
        {-0.5, 0, -1},
        {-2.5, -2, -3},
        {31.5, 32, 32},
        {32.5, 32, 33},
        {0.49999997, 0, 0},
        {7.25, 7, 7},
        {-7.75, -8, -8},
        {999990.0, 999990, 999990},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.halfEven) << c.value;
        EXPECT_EQ(roundHalfAwayFromZero(c.value), c.awayFromZero) << c.value;
    }
}

TEST(Coordinates, FloatsRoundHalvesToEvenThenKeepTheLowSixteenBits) {
    EXPECT_EQ(Coordinate(2.5f).value(), 2);
    EXPECT_EQ(Coordinate(3.5f).value(), 4);
    EXPECT_EQ(Coordinate(100.0f * 1.1f / 1.0f).value(), 110);
    EXPECT_EQ(Coordinate(-1).value(), -1);
    EXPECT_EQ(Coordinate(65'541).value(), 5);
    EXPECT_EQ(Coordinate(32'768).value(), -32'768);
    // Rounds to 40000 first, which is above 32767, so it wraps to -25536.
    EXPECT_EQ(Coordinate(40'000.4).value(), 40'000 - 65'536);
}

TEST(Colours, KeepTheLowEightBitsOfTheWholeNumber) {
    EXPECT_EQ(Colour(256).index(), 0);
    EXPECT_EQ(Colour(-1).index(), 255);
    // Halves go to the even neighbour here too: 1.5 gives 2, but 0.5 gives 0.
    EXPECT_EQ(Colour(1.5f).index(), 2);
    EXPECT_EQ(Colour(0.5f).index(), 0);
    EXPECT_EQ(Colour(255.4f).index(), 255);
    EXPECT_EQ(Colour(1000).index(), 1000 % 256);
}

TEST(WholeNumbers, FloatsBeyondTheSixtyFourBitRangeKeepTheirExactLowBits) {
    struct Case {
        double value;
        int coordinate;
        int colour;
    };
    // 1e20 is 0x56BC75E2D63100000: low 16 bits 0, low 8 bits 0. 2^64 + 2^13 + 2^12 keeps its
    // 0x3000. -(2^63 + 2^11): the low bits of its two's complement, 0xF800.
    const std::array<Case, 5> cases = {{
        {1e20, 0, 0},
        {-1e20, 0, 0},
        {18'446'744'073'709'563'904.0, 0x3000, 0},
        {-9'223'372'036'854'777'856.0, -2048, 0},
        {3e38, 0, 0},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(Coordinate(c.value).value(), c.coordinate) << c.value;
        EXPECT_EQ(Colour(c.value).index(), c.colour) << c.value;
        // A float cannot hold 2^64 + 0x3000 and drops the 0x3000, so the float is checked against
        // its own value widened to double, not against the table.
        EXPECT_EQ(Coordinate(static_cast<float>(c.value)).value(),
                  Coordinate(static_cast<double>(static_cast<float>(c.value))).value());
    }
    // Just below 2^63 (about 9.223e18), so a signed 64-bit integer still holds it exactly.
    EXPECT_EQ(Coordinate(9.2e18).value(), lowSigned16(9'200'000'000'000'000'000LL));
}

}  // namespace
}  // namespace pinwheel
