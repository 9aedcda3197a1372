#pragma once

// The daily game: one deal for everyone on a calendar day, a different one the next.
//
// The game seeds its random numbers once, from the clock text it reads at its start: the seconds
// s and the hours h, as s + h / (s + 1). The generator keeps 16 bits of that seed's double, so a
// day's deal is fixed by the clock the game starts at, and nothing else. There are 24 × 60 pairs
// (h, s), but fewer deals: several pairs give one seed (s = 0, h = 1 and s = 1, h = 0 both give
// 1) or seeds whose 16 bits agree. The rule keeps, of the pairs in the order h = 0..23 and within
// each h s = 0..59, each pair whose generator state no earlier pair gives: `dailyDeals()` pairs in
// all. Day n (days since 1970-01-01 by the calendar, whatever the time zone) starts at the clock
// of pair n mod `dailyDeals()`, at hh:00:ss.00; so no deal comes back within `dailyDeals()` days,
// the most that the clock can give.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pinwheel::daily {

// A calendar date of the proleptic Gregorian calendar.
struct Day {
    int year = 1970;
    int month = 1;
    int day = 1;
    bool operator==(const Day&) const = default;
};

// The first and last years a daily game can name.
inline constexpr int firstYear = 1970;
inline constexpr int lastYear = 9999;

// "YYYY-MM-DD", a date that exists, of the years above; none otherwise.
std::optional<Day> parseDay(std::string_view text);
std::string dayText(const Day& day);

// Days since 1970-01-01, and back.
std::int64_t dayNumber(const Day& day);
Day dayFromNumber(std::int64_t number);

// The clock's hours and seconds a day's game starts at.
struct ClockPair {
    int hours = 0;
    int seconds = 0;
    bool operator==(const ClockPair&) const = default;
};

// How many days go by before a deal comes back: 1,329.
int dailyDeals();

ClockPair clockPairOf(const Day& day);

// The time of day the day's game starts at, hh:00:ss.00.
Nanoseconds startTimeOfDay(const Day& day);

// Whether a game that started at `timeOfDay` read the day's hours and seconds in its first
// millisecond, where it takes its seed: so it deals the day's game.
bool startsTheDay(const Day& day, Nanoseconds timeOfDay);

// The 16 bits of the generator that a seed of the clock text's pair sets.
std::uint32_t generatorBitsOf(const ClockPair& pair);

}  // namespace pinwheel::daily
