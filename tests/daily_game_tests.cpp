// The daily game's rule: days read and counted by the calendar, and each day's clock seeding the
// game, through the game's own seed and the machine's own generator, with a state that no other
// day within the rule's cycle gives; and no rule could do better, as every clock the game can
// read gives one of those states.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game.h"
#include "machine/machine.h"
#include "platform/daily_game.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::testing {
namespace {

using daily::Day;

// The first random number after the game seeded itself on a machine that started at
// `timeOfDay`: the generator's whole state, which the multiplier maps one to one.
float firstRandomAfterSeed(Nanoseconds timeOfDay) {
    PlatformOptions options;
    options.startTimeOfDay = timeOfDay;
    Platform platform(options);
    Machine machine(platform);
    game::Game game(machine);
    game.seedFromClock();
    return machine.nextRandom();
}

TEST(DailyDays, AreReadAsDatesThatExist) {
    struct Case {
        const char* text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"2026-12-24", true},  {"1970-01-01", true},  {"9999-12-31", true},  {"2024-02-29", true},
        {"2000-02-29", true},  {"1900-02-28", false}, {"2023-02-29", false}, {"2100-02-29", false},
        {"2026-04-31", false}, {"2026-13-01", false}, {"2026-00-10", false}, {"2026-01-00", false},
        {"1969-12-31", false}, {"2026-1-01", false},  {"2026/01/01", false}, {"2026-01-01 ", false},
        {"+026-01-01", false}, {"", false},           {"2026-01-0x", false},
    };
    for (const Case& item : cases) {
        const std::optional<Day> day = daily::parseDay(item.text);
        EXPECT_EQ(day.has_value(), item.valid) << item.text;
        if (day) {
            EXPECT_EQ(daily::dayText(*day), item.text);
        }
    }
}

TEST(DailyDays, AreCountedFromTheFirstOf1970) {
    EXPECT_EQ(daily::dayNumber({1970, 1, 1}), 0);
    EXPECT_EQ(daily::dayNumber({1970, 3, 1}), 59);
    EXPECT_EQ(daily::dayNumber({2000, 3, 1}), 11'017);
    EXPECT_EQ(daily::dayNumber({2026, 12, 24}), 20'811);
    // Every day from 1970 to 2400 and back, one after the other.
    std::int64_t number = 0;
    for (Day day{1970, 1, 1}; day.year <= 2400; day = daily::dayFromNumber(++number)) {
        ASSERT_EQ(daily::dayNumber(day), number) << daily::dayText(day);
        ASSERT_TRUE(daily::parseDay(daily::dayText(day))) << daily::dayText(day);
    }
}

TEST(DailyClock, StartsTheGameAtTheDaysHoursAndSecondsOnTheHalfSecondsSafeSide) {
    const Day day{2026, 12, 24};
    const daily::ClockPair pair = daily::clockPairOf(day);
    const Nanoseconds start = daily::startTimeOfDay(day);
    EXPECT_EQ(start, (pair.hours * 3600LL + pair.seconds) * nanosecondsPerSecond);
    EXPECT_TRUE(daily::startsTheDay(day, start));
    EXPECT_TRUE(daily::startsTheDay(day, start + 400 * nanosecondsPerMillisecond));
    EXPECT_TRUE(daily::startsTheDay(day, start - 500 * nanosecondsPerMillisecond));
    // Past the middle of the second the clock text reads the next second.
    EXPECT_FALSE(daily::startsTheDay(day, start + 499'500'000));
    EXPECT_FALSE(daily::startsTheDay(day, start - 500 * nanosecondsPerMillisecond - 1));
    // The minutes play no part in the seed.
    EXPECT_TRUE(daily::startsTheDay(day, start + 17 * 60 * nanosecondsPerSecond));
    EXPECT_FALSE(daily::startsTheDay(daily::dayFromNumber(daily::dayNumber(day) + 1), start));
}

// Through the game's own seeding: each of 1,440 consecutive days against every other, and the
// whole of what the clock can give.
TEST(DailyClock, RepeatsNoSeedWithinItsCycleAndTheCycleIsAllTheClockGives) {
    const std::int64_t first = daily::dayNumber({2026, 1, 1});
    constexpr int days = 24 * 60;
    std::vector<float> states;
    for (int offset = 0; offset < days; ++offset) {
        const Day day = daily::dayFromNumber(first + offset);
        states.push_back(firstRandomAfterSeed(daily::startTimeOfDay(day)));
    }
    for (int a = 0; a < days; ++a) {
        for (int b = a + 1; b < days; ++b) {
            // Within 1,440 days only days a whole cycle apart deal alike.
            if ((b - a) % daily::dailyDeals() != 0) {
                ASSERT_NE(states[a], states[b]) << "days " << a << " and " << b << " deal alike";
            } else {
                ASSERT_EQ(states[a], states[b])
                    << "the cycle is " << daily::dailyDeals() << " days";
            }
        }
    }
    std::set<float> reachable;
    for (int hours = 0; hours < 24; ++hours) {
        for (int seconds = 0; seconds < 60; ++seconds) {
            reachable.insert(
                firstRandomAfterSeed((hours * 3600LL + seconds) * nanosecondsPerSecond));
        }
    }
    EXPECT_EQ(static_cast<int>(reachable.size()), daily::dailyDeals());
    EXPECT_EQ(daily::dailyDeals(), 1'329);
}

}  // namespace
}  // namespace pinwheel::testing
