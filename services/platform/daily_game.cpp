/*
 * Maps calendar dates to the clock hours and seconds that seed a game, and checks whether a given
 * start time reads them. A date passes through its day count, which, modulo the table's size,
 * picks a pair from a table built on first use and shared by all later calls. Date parsing and the
 * two calendar conversions stand apart from that table. The table's order decides which day gets
 * which pair, so changing its order or the seed arithmetic moves the days' deals.
 */
#include "platform/daily_game.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pinwheel::daily {

namespace {

constexpr int hoursOfDay = 24;
constexpr int secondsOfMinute = 60;
constexpr Nanoseconds nanosecondsPerHundredth = 10 * nanosecondsPerMillisecond;
// The game reads its clock three times at its start, a fraction of a millisecond apart.
constexpr Nanoseconds seedReadingSpan = nanosecondsPerMillisecond;

// The generator's bits that the seed s + h / (s + 1) sets: the 16-bit words 2 and 3 of its
// double, exclusive-or'ed, as the services' seedRandom takes them.
std::uint32_t generatorBits(int hours, int seconds) {
    // Dividing as double keeps the fraction: h = 1, s = 0 and h = 0, s = 1 both give 1.0, whose
    // top words 0x3FF0 and 0 yield 0x3FF0. The double's low 32 bits play no part.
    const double seed = seconds + static_cast<double>(hours) / (seconds + 1);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    return static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
}

// The pairs in the order h = 0..23, s = 0..59, each kept where its bits are new.
std::vector<ClockPair> makeDealTable() {
    std::vector<ClockPair> table;
    // One flag for each possible 16-bit result, so the bits index it directly.
    std::vector<bool> seen(1 << 16);
    for (int hours = 0; hours < hoursOfDay; ++hours) {
        for (int seconds = 0; seconds < secondsOfMinute; ++seconds) {
            const std::uint32_t bits = generatorBits(hours, seconds);
            if (!seen[bits]) {
                seen[bits] = true;
                table.push_back({hours, seconds});
            }
        }
    }
    return table;
}

const std::vector<ClockPair>& dealTable() {
    static const std::vector<ClockPair> table = makeDealTable();
    return table;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

std::optional<int> digits(std::string_view text) {
    int value = 0;
    // from_chars alone would accept a leading minus, so every character is tested first. Empty
    // text passes this loop and fails in from_chars.
    for (const char character : text) {
        if (character < '0' || character > '9') {
            return std::nullopt;
        }
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The hours and seconds of the clock text at `timeOfDay`: it turns at the middle of each second,
// and 23:59:59.50 reads 24:00:00.
ClockPair clockTextPair(Nanoseconds timeOfDay) {
    const Nanoseconds hundredths = (timeOfDay % nanosecondsPerDay) / nanosecondsPerHundredth;
    const Nanoseconds seconds = hundredths / 100 + (hundredths % 100 >= 50 ? 1 : 0);
    // The minutes are dropped. 00:59:59.50 rounds to 3600 seconds and gives {1, 0}; the last half
    // second of the day gives hour 24, which no table pair has.
    return {static_cast<int>(seconds / 3600), static_cast<int>(seconds % 60)};
}

}  // namespace

int dailyDeals() {
    return static_cast<int>(dealTable().size());
}

std::optional<Day> parseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const std::optional<int> year = digits(text.substr(0, 4));
    const std::optional<int> month = digits(text.substr(5, 2));
    const std::optional<int> day = digits(text.substr(8, 2));
    // The month's range is tested before daysInMonth uses it as an array index. 2023-02-29 fails
    // here, as 29 > 28.
    if (!year || !month || !day || *year < firstYear || *year > lastYear || *month < 1 ||
        *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
        return std::nullopt;
    }
    return Day{*year, *month, *day};
}

std::string dayText(const Day& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// The civil calendar's day count (the days-from-civil algorithm, over eras of 400 years).
std::int64_t dayNumber(const Day& day) {
    // Years are counted from March, so that a leap day falls at the end: January and February
    // belong to the year before.
    const int year = day.year - (day.month <= 2 ? 1 : 0);
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int shiftedMonth = day.month + (day.month > 2 ? -3 : 9);
    // The days before a month counted from March: 0 for March, 31 for April, 61 for May.
    const int dayOfYear = (153 * shiftedMonth + 2) / 5 + day.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146'097 + dayOfEra - 719'468;
}

Day dayFromNumber(std::int64_t number) {
    const std::int64_t shifted = number + 719'468;
    const std::int64_t era = shifted / 146'097;
    const std::int64_t dayOfEra = shifted - era * 146'097;
    // The divisions take out leap days before dividing by 365: day 1460, a leap day, gives 1459 /
    // 365 = 3 and so stays in year 3.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const auto year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

ClockPair clockPairOf(const Day& day) {
    // The day must not precede 1970, or the remainder could be negative and index outside the
    // table. Day 0 takes pair {0, 0}, day 1 {0, 1}.
    const std::int64_t index = dayNumber(day) % dailyDeals();
    return dealTable()[static_cast<std::size_t>(index)];
}

Nanoseconds startTimeOfDay(const Day& day) {
    const ClockPair pair = clockPairOf(day);
    return (static_cast<Nanoseconds>(pair.hours) * 3600 + pair.seconds) * nanosecondsPerSecond;
}

bool startsTheDay(const Day& day, Nanoseconds timeOfDay) {
    const ClockPair pair = clockPairOf(day);
    // The text turns only at half seconds, so equal readings at both ends cover the whole span.
    // For a pair with 7 seconds, a start at 7.4995 s fails, since a millisecond later the text
    // reads 8.
    return timeOfDay >= 0 && clockTextPair(timeOfDay) == pair &&
           clockTextPair(timeOfDay + seedReadingSpan) == pair;
}

std::uint32_t generatorBitsOf(const ClockPair& pair) {
    return generatorBits(pair.hours, pair.seconds);
}

}  // namespace pinwheel::daily
