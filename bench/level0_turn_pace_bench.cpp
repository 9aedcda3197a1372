// The length of a level-0 turn on the real clock: the game itself on the SDL platform, in a
// scratch copy of data/, calibrates against the real clock, deals its first block, and then plays
// turns with no key pressed. Each iteration is one such turn, measured in wall-clock seconds and
// in CPU time (getrusage) over wall time while it runs. Without a display the window goes to
// SDL's offscreen driver.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "cpu_seconds.h"
#include "game.h"

namespace pinwheel {
namespace {

using bench::cpuSeconds;
using Clock = std::chrono::steady_clock;

// A fresh directory holding the data files, made the current directory for the game's files.
std::filesystem::path enterDataCopy() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pinwheel-pace-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    const std::filesystem::path copy = pattern;
    for (const auto& entry : std::filesystem::directory_iterator(PINWHEEL_DATA_DIR)) {
        std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
    }
    std::filesystem::current_path(copy);
    return copy;
}

void levelZeroTurn(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    const std::filesystem::path data = enterDataCopy();
    if (data.empty()) {
        state.SkipWithError("cannot make a scratch directory");
        return;
    }
    Platform platform({.programName = "pace"});
    Machine machine(platform);
    auto game = std::make_unique<game::Game>(machine);
    game::GameState& record = game->state;
    // The start-up as the game runs it (the logo program is not beside this executable, so it
    // is skipped as a missing one), then the first turn's single pass and the first deal.
    game->startUp();
    game->startTurn();
    game->playerPhase();
    game->resolveTurn();

    double shortestSeconds = 1e9;
    double longestSeconds = 0.0;
    double highestCpuShare = 0.0;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        const std::uint64_t pollsBefore = machine.callCount(Operation::PollKey);
        const double cpuStart = cpuSeconds();
        const auto start = Clock::now();
        game->startTurn();
        game->playerPhase();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpuShare = (cpuSeconds() - cpuStart) / seconds;
        passes = machine.callCount(Operation::PollKey) - pollsBefore;
        shortestSeconds = std::min(shortestSeconds, seconds);
        longestSeconds = std::max(longestSeconds, seconds);
        highestCpuShare = std::max(highestCpuShare, cpuShare);
        state.PauseTiming();
        game->resolveTurn();  // no key was pressed: the block grows
        state.ResumeTiming();
    }
    state.counters["calibration_count"] = record.calibrationCount;
    state.counters["turn_passes"] = static_cast<double>(passes);
    state.counters["formula_passes"] = 2.5 * record.calibrationCount - 10.0;
    state.counters["turn_seconds_shortest"] = shortestSeconds;
    state.counters["turn_seconds_longest"] = longestSeconds;
    state.counters["cpu_percent_of_one_core_highest"] = 100.0 * highestCpuShare;

    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}
BENCHMARK(levelZeroTurn)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
