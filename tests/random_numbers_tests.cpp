/*
 * Pins down the machine's random numbers: the state they start from, how a draw's float follows
 * from that state, and what a seed replaces in it. Since every draw moves the state on, the order
 * of draws and seedings within a test matters.
 */
#include <bit>

#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

class RandomNumbersTest : public MachineTest {};

TEST_F(RandomNumbersTest, UnseededSequenceStartsFromItsFixedState) {
    EXPECT_EQ(machine.randomState(), 327'680u);
    const float first = machine.nextRandom();
    EXPECT_EQ(machine.randomState(), 11'837'123u);
    EXPECT_NEAR(first, 0.7055475, 1e-7);
    const float second = machine.nextRandom();
    EXPECT_EQ(machine.randomState(), 8'949'370u);
    EXPECT_NEAR(second, 0.5334240, 1e-7);
}

TEST_F(RandomNumbersTest, NumbersAreTheStateOverTwoToTheTwentyFourExactly) {
    for (int draw = 0; draw < 1000; ++draw) {
        const float number = machine.nextRandom();
        // Exact equality holds because a state below 2^24 fits a float's 24-bit significand and
        // dividing by a power of two only shifts the exponent.
        ASSERT_EQ(number, static_cast<float>(machine.randomState()) / 16'777'216.0f);
        ASSERT_GE(number, 0.0f);
        ASSERT_LT(number, 1.0f);
    }
}

TEST_F(RandomNumbersTest, SeedingTakesTheTopWordsOfTheDoubleAndKeepsTheLowByte) {
    machine.seedRandom(1.0);  // bytes 00 00 00 00 00 00 F0 3F
    EXPECT_EQ(machine.randomState(), 0x3FF000u);

    // Draws first so that the low byte can leave 00, where keeping it looks the same as clearing
    // it.
    machine.nextRandom();
    const std::uint32_t lowByte = machine.randomState() & 0xFF;
    const double seed = 37.0 + 14.0 / 38.0;
    const auto bits = std::bit_cast<std::uint64_t>(seed);
    // For 1.0 this is 0x0000 ^ 0x3FF0 = 0x3FF0, which gives the 0x3FF000 above.
    const auto expectedHigh = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
    machine.seedRandom(seed);
    EXPECT_EQ(machine.randomState(), (expectedHigh << 8) | lowByte);
}

TEST(RandomNumbers, TheSameSeedGivesTheSameSequence) {
    Platform platformA;
    Platform platformB;
    Machine a(platformA);
    Machine b(platformB);
    a.seedRandom(12.5);
    b.seedRandom(12.5);
    for (int draw = 0; draw < 100; ++draw) {
        ASSERT_EQ(a.nextRandom(), b.nextRandom());
    }
}

}  // namespace
}  // namespace pinwheel::testing
