/*
 * Checks the emulated machine's keyboard buffer, its clock text and its timed wait for a key, all
 * against a headless platform. Keys and the closing of the window are scripted ahead for a given
 * emulated time, and the machine notices them while its own calls run. Those calls also move the
 * emulated clock, which is why loops that do nothing but poll come to an end. The wait and the
 * poll share one key buffer: a wait leaves the key there for the next poll. Tests that need a
 * particular start time or a fresh clock build their own platform and machine.
 */
#include <algorithm>
#include <array>
#include <iomanip>
#include <sstream>
#include <string>

#include "keys_clock_tones/sound_ticks.h"
#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;

// Nanoseconds since midnight. For 10:15:29.49 this is (10 * 60 + 15) * 60 + 29 = 36,929 seconds
// plus 49 * 10 = 490 ms.
Nanoseconds timeOfDay(int hours, int minutes, int seconds, int hundredths) {
    return ((hours * 60 + minutes) * 60 + seconds) * nanosecondsPerSecond + hundredths * 10 * ms;
}

// Builds the text code by code because key texts for arrows and function keys begin with a zero
// character, at which a plain string literal would end.
std::string keyText(std::initializer_list<int> codes) {
    std::string text;
    for (const int code : codes) {
        text += static_cast<char>(code);
    }
    return text;
}

// push tells whether the key was kept. Keys 16 to 20 are turned away and the first fifteen stay
// untouched, so a full buffer loses the newest keys and not the oldest.
TEST(KeyBuffer, KeepsFifteenKeysOldestFirstAndDropsTheRest) {
    KeyBuffer buffer;
    for (int code = 1; code <= 20; ++code) {
        EXPECT_EQ(buffer.push({static_cast<std::uint8_t>(code), 0}), code <= 15);
    }
    KeyPress key;
    for (int code = 1; code <= 15; ++code) {
        ASSERT_TRUE(buffer.pop(key));
        EXPECT_EQ(key.character, code);
    }
    EXPECT_FALSE(buffer.pop(key));
}

class PollKeyTest : public MachineTest {
  protected:
    // Repeats pollKey because a scripted key is not seen at the very next call. The limit of
    // 10,000 polls turns a key that never arrives into an empty text and a failed comparison, not
    // an endless loop.
    std::string pollUntilKey() {
        for (int poll = 0; poll < 10'000; ++poll) {
            std::string key = machine.pollKey();
            if (!key.empty()) {
                return key;
            }
        }
        return {};
    }
};

TEST_F(PollKeyTest, GivesTheKeyTextsOfTheKeysPressed) {
    struct Case {
        KeyPress key;
        std::string text;
    };
    // A key with a character gives a text of one character. A key without one gives two: a zero
    // and then the scan code, so Up is 0, 72.
    const std::array<Case, 9> cases = {{
        {{0, 72}, keyText({0, 72})},
        {{0, 80}, keyText({0, 80})},
        {{0, 75}, keyText({0, 75})},
        {{0, 77}, keyText({0, 77})},
        {{13, 0}, keyText({13})},
        {{27, 0}, keyText({27})},
        {{32, 0}, " "},
        {{'a', 0}, "a"},
        {{0, 59}, keyText({0, 59})},
    }};
    for (const Case& c : cases) {
        const Nanoseconds pressed = machine.emulatedTime();
        headless::scriptKey(platform, pressed, c.key);
        EXPECT_EQ(pollUntilKey(), c.text);
        // Seen at the pace's next comparison with the platform's clock, 10 ms on at most.
        EXPECT_LE(machine.emulatedTime() - pressed, 10 * ms);
        // The key must be given once only. This also leaves the buffer empty for the next case,
        // which uses the same machine.
        EXPECT_EQ(machine.pollKey(), "");
    }
}

TEST_F(PollKeyTest, WithNoKeyPressedGivesTheEmptyTextEveryTime) {
    for (int poll = 0; poll < 1000; ++poll) {
        ASSERT_EQ(machine.pollKey(), "");
    }
}

// All twenty keys, 'B' to 'U', are due at time 0 and arrive before the first poll takes one out.
// 'B' to 'P' fill the fifteen places and 'Q' to 'U' are lost.
TEST_F(PollKeyTest, AFullBufferDropsTheKeysPressedMeanwhile) {
    for (int code = 1; code <= 20; ++code) {
        headless::scriptKey(platform, 0, {static_cast<std::uint8_t>('A' + code), 0});
    }
    for (int code = 1; code <= 15; ++code) {
        EXPECT_EQ(machine.pollKey(), std::string(1, static_cast<char>('A' + code)));
    }
    EXPECT_EQ(machine.pollKey(), "");
}

TEST_F(PollKeyTest, AClosedWindowEndsTheProgram) {
    headless::scriptWindowClose(platform, 0);
    EXPECT_THROW(
        {
            for (int poll = 0; poll < 100; ++poll) {
                machine.pollKey();
            }
        },
        ProgramEnd);
}

// "10:15:29.49", as the clock shows a time of day to the hundredth.
std::string clockReading(Nanoseconds at) {
    // Whole hundredths, cut off and not rounded. 10:15:29.49 is 3,692,949 of them: divided by
    // 360,000 that gives 10 hours, by 6,000 it gives 615 minutes and so 15 past the hour. setw
    // holds for one output only and is therefore repeated, while setfill stays in force.
    const long long hundredths = at / (10 * ms);
    std::ostringstream text;
    text << std::setfill('0') << std::setw(2) << hundredths / 360'000 << ':' << std::setw(2)
         << hundredths / 6'000 % 60 << ':' << std::setw(2) << hundredths / 100 % 60 << '.'
         << std::setw(2) << hundredths % 100;
    return text.str();
}

struct ClockCase {
    Nanoseconds at;
    const char* text;

    friend void PrintTo(const ClockCase& c, std::ostream* out) {
        *out << clockReading(c.at) << " reads " << c.text;
    }
};

class ClockTextTest : public ::testing::TestWithParam<ClockCase> {};

// The machine is new, so its clock still stands at the start time when the text is read.
TEST_P(ClockTextTest, RoundsToTheNearestSecondWithCarries) {
    Platform platform({.startTimeOfDay = GetParam().at});
    Machine machine(platform);
    EXPECT_EQ(machine.clockText(), GetParam().text);
}

// 29.49 seconds stay 29 and 29.50 become 30. The carry runs through minutes and hours, but not
// past the day: half a second before midnight reads "24:00:00", not "00:00:00".
INSTANTIATE_TEST_SUITE_P(TimesOfDay, ClockTextTest,
                         ::testing::Values(ClockCase{timeOfDay(10, 15, 29, 49), "10:15:29"},
                                           ClockCase{timeOfDay(10, 15, 29, 50), "10:15:30"},
                                           ClockCase{timeOfDay(10, 59, 59, 60), "11:00:00"},
                                           ClockCase{timeOfDay(23, 59, 59, 50), "24:00:00"},
                                           ClockCase{timeOfDay(0, 0, 0, 0), "00:00:00"},
                                           ClockCase{timeOfDay(9, 5, 7, 12), "09:05:07"}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                             // Test names may not contain colons or points, so 10:15:29.49 becomes
                             // At10_15_29_49.
                             std::string name = "At" + clockReading(info.param.at);
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return c == ':' || c == '.'; }, '_');
                             return name;
                         });

TEST(ClockText, FollowsTheEmulatedClockAndTurnsAtTheMiddleOfEachSecond) {
    Platform platform({.startTimeOfDay = timeOfDay(8, 0, 0, 0)});
    Machine machine(platform);
    std::string previous = machine.clockText();
    EXPECT_EQ(previous, "08:00:00");
    std::vector<Nanoseconds> changes;
    while (changes.size() < 3) {
        const std::string text = machine.clockText();
        if (text != previous) {
            changes.push_back(machine.emulatedTime());
            previous = text;
        }
    }
    EXPECT_EQ(previous, "08:00:03");
    for (std::size_t change = 0; change < changes.size(); ++change) {
        // As the text rounds, it changes half a second before each full second: 0.5, 1.5 and 2.5 s
        // after the start. The loop sees a change only once a call has returned, hence the 1 ms of
        // leeway.
        const Nanoseconds turn =
            static_cast<Nanoseconds>(change) * nanosecondsPerSecond + nanosecondsPerSecond / 2;
        EXPECT_GE(changes[change], turn);
        EXPECT_LT(changes[change], turn + ms);
    }
}

class WaitKeyOrTimeTest : public MachineTest {};

TEST(WaitKeyOrTime, LastsEighteenTicksASecondAndOneMoreEachFifthSecond) {
    const std::array<std::pair<int, int>, 6> cases = {
        {{1, 18}, {2, 36}, {3, 55}, {4, 73}, {5, 91}, {10, 182}}};
    for (const auto& [seconds, ticks] : cases) {
        Platform platform({.startTimeOfDay = 7 * nanosecondsPerSecond});
        Machine machine(platform);
        const Nanoseconds start = machine.emulatedTime();
        // Ticks are counted from midnight, not from the start of the wait, so the start at 7
        // seconds generally lies inside a tick.
        const double startTicks =
            static_cast<double>(7 * nanosecondsPerSecond) / clockTickNanoseconds;
        machine.waitKeyOrTime(seconds);
        const double endTicks =
            static_cast<double>(7 * nanosecondsPerSecond + machine.emulatedTime()) /
            clockTickNanoseconds;
        // The wait ends on a tick boundary. The tick already begun counts as the first, so the
        // time really spent is between ticks - 1 and ticks periods. Three seconds are 3 * 18 + 1 =
        // 55 ticks, ten are 180 + 2 = 182.
        EXPECT_NEAR(endTicks, std::floor(startTicks) + ticks, 1e-6) << seconds << " s";
        const double periods =
            static_cast<double>(machine.emulatedTime() - start) / clockTickNanoseconds;
        EXPECT_GT(periods, ticks - 1) << seconds << " s";
        EXPECT_LE(periods, ticks + 0.01) << seconds << " s";
    }
}

TEST_F(WaitKeyOrTimeTest, AKeyEndsItAtOnceAndStaysForPollKey) {
    headless::scriptKey(platform, 500 * ms, {'q', 0});
    machine.waitKeyOrTime(1);
    EXPECT_GE(machine.emulatedTime(), 500 * ms);
    EXPECT_LT(machine.emulatedTime(), 503 * ms);
    EXPECT_EQ(machine.pollKey(), "q");
}

// Only a key that arrives during the wait ends it. The bound is 17 ticks and not 18 because the
// wait may begin partway through a tick.
TEST_F(WaitKeyOrTimeTest, AKeyAlreadyWaitingDoesNotShortenIt) {
    headless::scriptKey(platform, 0, {'q', 0});
    machine.clockText();  // the key reaches the buffer and waits there
    machine.waitKeyOrTime(1);
    EXPECT_GT(machine.emulatedTime(), 17 * clockTickNanoseconds);
    EXPECT_EQ(machine.pollKey(), "q");
}

TEST_F(WaitKeyOrTimeTest, WithoutALimitOnlyAKeyEndsIt) {
    // Zero, a negative number and 131,072 all mean no limit. Each needs its own platform, since
    // the scripted key is due 7 seconds after a fresh start.
    for (const std::int32_t seconds : {0, -3, 131'072}) {
        Platform keyed;
        Machine machine(keyed);
        headless::scriptKey(keyed, 7000 * ms, {'k', 0});
        machine.waitKeyOrTime(seconds);
        EXPECT_GE(machine.emulatedTime(), 7000 * ms) << seconds;
        EXPECT_LT(machine.emulatedTime(), 7003 * ms) << seconds;
    }
}

// With no limit and no key scripted, the wait could never finish. It ends the program by an
// exception, so a test that forgets a key fails and does not hang.
TEST_F(WaitKeyOrTimeTest, WithoutALimitAndNoKeyToComeTheProgramEnds) {
    EXPECT_THROW(machine.waitKeyOrTime(0), ProgramEnd);
}

}  // namespace
}  // namespace pinwheel::testing
