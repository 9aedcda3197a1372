#include "random_keys.h"

#include <array>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "platform/key_codes.h"

namespace pinwheel::soak {

namespace {

constexpr KeyPress character(std::uint8_t code) {
    return {code, 0};
}
constexpr KeyPress scanCode(std::uint8_t code) {
    return {0, code};
}

constexpr std::array<KeyPress, 4> arrows = {scanCode(keys::scan::up), scanCode(keys::scan::down),
                                            scanCode(keys::scan::left),
                                            scanCode(keys::scan::right)};
constexpr KeyPress space = character(keys::space);
constexpr KeyPress enter = character(keys::enter);
constexpr KeyPress escape = character(keys::escape);
constexpr KeyPress ctrlC = character(3);

// A turn's keys: mostly arrows and the space bar, now and then Enter, rarely Esc.
constexpr double turnEnterChance = 0.04;
constexpr double turnSpaceChance = 0.30;
constexpr double turnEscapeChance = 0.001;
constexpr int turnKeyGapMinMilliseconds = 100;
constexpr int turnKeyGapMaxMilliseconds = 500;
// Half the games are played by the aiming player, a little faster, with a random key in ten.
constexpr double aimingGameChance = 0.5;
constexpr double randomKeyAmidAimingChance = 0.1;
constexpr int aimingKeyGapMinMilliseconds = 60;
constexpr int aimingKeyGapMaxMilliseconds = 250;

// The logo program waits for a key and then for the space bar; the game's calibration comes
// first, and the pauses of the logo end early at a key, so the keys go on well past the title's
// appearance. Keys left over reach the game, as a player's would: arrows and the space bar only,
// so that they do not end the first turns.
constexpr int startUpKeys = 40;
constexpr int startUpKeyGapMinMilliseconds = 300;
constexpr int startUpKeyGapMaxMilliseconds = 900;
constexpr double startUpSpaceChance = 0.5;

// The table: a few arrows, Enter; a name; now and then a comma (refused, and typed again) or
// Ctrl+C; a last key, and spare keys in case a turn's key was still waiting and took a step.
constexpr int mostPictureSteps = 7;
constexpr int longestName = 12;
constexpr double nameWithQuoteChance = 0.05;
constexpr double nameWithCommaChance = 0.05;
constexpr double breakChance = 0.02;
constexpr int tableKeyGapMinMilliseconds = 30;
constexpr int tableKeyGapMaxMilliseconds = 120;
constexpr int spareKeys = 4;
constexpr std::string_view nameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .-!'";

constexpr Nanoseconds largestTimeOfDay = 23 * 3600 * nanosecondsPerSecond;

}  // namespace

RandomKeys::RandomKeys(std::uint64_t seed) : generator_(seed) {
    aiming_ = chance(aimingGameChance);
}

Nanoseconds RandomKeys::gap(int fromMilliseconds, int toMilliseconds) {
    return std::uniform_int_distribution<Nanoseconds>(fromMilliseconds,
                                                      toMilliseconds)(generator_) *
           nanosecondsPerMillisecond;
}

Nanoseconds RandomKeys::timeOfDay() {
    const Nanoseconds hundredths = std::uniform_int_distribution<Nanoseconds>(
        0, largestTimeOfDay / (10 * nanosecondsPerMillisecond))(generator_);
    return hundredths * 10 * nanosecondsPerMillisecond;
}

void RandomKeys::scriptStartUp(Platform& platform, Nanoseconds from) {
    Nanoseconds at = from;
    for (int index = 0; index < startUpKeys; ++index) {
        at += gap(startUpKeyGapMinMilliseconds, startUpKeyGapMaxMilliseconds);
        KeyPress key = space;
        if (!chance(startUpSpaceChance)) {
            key = arrows[generator_() % arrows.size()];
        }
        headless::scriptKey(platform, at, key);
    }
    nextKeyAt_ = at;
}

KeyPress RandomKeys::turnKey() {
    if (chance(turnEscapeChance)) {
        return escape;
    }
    if (chance(turnEnterChance)) {
        return enter;
    }
    if (chance(turnSpaceChance)) {
        return space;
    }
    return arrows[generator_() % arrows.size()];
}

void RandomKeys::pressDueKey(Platform& platform, const game::GameState& state) {
    const Nanoseconds now = platform.now();
    if (now < nextKeyAt_) {
        return;
    }
    if (aiming_ && !chance(randomKeyAmidAimingChance)) {
        headless::scriptKey(platform, now, player_.nextKey(state));
        nextKeyAt_ = now + gap(aimingKeyGapMinMilliseconds, aimingKeyGapMaxMilliseconds);
        return;
    }
    headless::scriptKey(platform, now, turnKey());
    nextKeyAt_ = now + gap(turnKeyGapMinMilliseconds, turnKeyGapMaxMilliseconds);
}

std::string RandomKeys::name() {
    const auto length = std::uniform_int_distribution<int>(0, longestName)(generator_);
    std::string typed;
    for (int index = 0; index < length; ++index) {
        typed += nameCharacters[generator_() % nameCharacters.size()];
    }
    const auto somewhere = [&] { return generator_() % (typed.size() + 1); };
    if (chance(nameWithQuoteChance)) {
        typed.insert(somewhere(), 1, '"');
    }
    return typed;
}

GameOverKeys RandomKeys::scriptGameOver(Platform& platform) {
    Nanoseconds at = platform.now();
    const auto press = [&](KeyPress key) {
        at += gap(tableKeyGapMinMilliseconds, tableKeyGapMaxMilliseconds);
        headless::scriptKey(platform, at, key);
    };
    const auto type = [&](std::string_view text) {
        for (const char typed : text) {
            press(character(static_cast<std::uint8_t>(typed)));
        }
    };

    const int steps = std::uniform_int_distribution<int>(0, mostPictureSteps)(generator_);
    for (int step = 0; step < steps; ++step) {
        press(arrows[generator_() % arrows.size()]);
    }
    press(enter);

    GameOverKeys made;
    if (chance(nameWithCommaChance)) {
        std::string refused = name();
        std::erase(refused, '"');  // a comma inside quotes would be taken
        refused.insert(generator_() % (refused.size() + 1), 1, ',');
        type(refused);
        press(enter);  // "Redo from start": the entry goes on
    }
    std::string typed = name();
    if (chance(breakChance)) {
        typed.insert(generator_() % (typed.size() + 1), 1, static_cast<char>(ctrlC.character));
        made.breaksNameEntry = true;
    }
    type(typed);
    press(enter);
    press(chance(0.5) ? space : arrows[generator_() % arrows.size()]);
    for (int spare = 0; spare < spareKeys; ++spare) {
        press(enter);
    }
    return made;
}

}  // namespace pinwheel::soak
