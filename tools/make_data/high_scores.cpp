#include "high_scores.h"

#include <array>
#include <string_view>

namespace pinwheel::data {

namespace {

constexpr int channel = 1;

struct Entry {
    int picture;
    std::string_view name;
    int score;
    int level;
};

// Winds from a breeze to a zephyr, each a fair goal for the next game.
constexpr std::array<Entry, 5> firstTable = {{
    {1, "ZEPHYR", 24000, 9},
    {2, "MISTRAL", 15500, 7},
    {3, "BREEZE", 8800, 4},
    {4, "GUST", 4200, 2},
    {5, "PUFF", 1500, 1},
}};

}  // namespace

void makeHighScores(Machine& machine) {
    machine.openTextFile("hscore.sco", channel, FileMode::Writing);
    for (const Entry& entry : firstTable) {
        machine.writeRecord(channel, {entry.picture, entry.name, entry.score, entry.level});
    }
    machine.closeTextFile(channel);
}

}  // namespace pinwheel::data
