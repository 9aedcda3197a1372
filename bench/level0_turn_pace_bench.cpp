// The length and the cost of a level-0 turn on the real clock: the game itself on the SDL
// platform, in a scratch copy of data/, calibrates against the real clock, deals its first block,
// and then plays turns with no key pressed. Each iteration is one such turn, measured in
// wall-clock seconds, in CPU time (getrusage) over wall time, and in wake-ups a second (the
// program thread's voluntary context switches: each sleep or wait that blocked). Then, in the
// same window, the floor under that: only the presents, 60 a second of the same picture, with
// nothing else to do. Without a display the window goes to SDL's offscreen driver.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "cpu_seconds.h"
#include "game.h"

namespace pinwheel {
namespace {

using bench::cpuSeconds;
using Clock = std::chrono::steady_clock;

constexpr double floorSeconds = 10.0;

// Voluntary context switches of the calling thread, and of the whole process.
struct WakeUps {
    long thread = 0;
    long process = 0;
};

WakeUps wakeUps() {
    rusage thread{};
    rusage process{};
    getrusage(RUSAGE_THREAD, &thread);
    getrusage(RUSAGE_SELF, &process);
    return {thread.ru_nvcsw, process.ru_nvcsw};
}

// A fresh directory holding the data files, made the current directory for the game's files;
// the settings the game remembers go there too, not into the player's own.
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
    ::setenv("XDG_CONFIG_HOME", (copy / "settings").c_str(), 1);
    return copy;
}

// The game, started up and with its first block dealt, in its window; shared by both benchmarks.
struct Session {
    std::filesystem::path data = enterDataCopy();
    Platform platform{{.programName = "pace"}};
    Machine machine{platform};
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>(machine);

    Session() {
        // The start-up as the game runs it (the logo program is not beside this executable, so
        // it is skipped as a missing one), then the first turn's single pass and the first deal.
        game->startUp();
        game->startTurn();
        game->playerPhase();
        game->resolveTurn();
    }
    ~Session() {
        game.reset();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
};

Session& session() {
    static Session shared;
    return shared;
}

void setUpDisplay() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
}

void levelZeroTurn(benchmark::State& state) {
    setUpDisplay();
    Session& run = session();
    if (run.data.empty()) {
        state.SkipWithError("cannot make a scratch directory");
        return;
    }
    double shortestSeconds = 1e9;
    double longestSeconds = 0.0;
    double highestCpuShare = 0.0;
    double allSeconds = 0.0;
    double allCpu = 0.0;
    WakeUps allWakeUps;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        const std::uint64_t pollsBefore = run.machine.callCount(Operation::PollKey);
        const double cpuStart = cpuSeconds();
        const WakeUps wakeUpsStart = wakeUps();
        const auto start = Clock::now();
        run.game->startTurn();
        run.game->playerPhase();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = cpuSeconds() - cpuStart;
        const WakeUps wakeUpsEnd = wakeUps();
        passes = run.machine.callCount(Operation::PollKey) - pollsBefore;
        shortestSeconds = std::min(shortestSeconds, seconds);
        longestSeconds = std::max(longestSeconds, seconds);
        highestCpuShare = std::max(highestCpuShare, cpu / seconds);
        allSeconds += seconds;
        allCpu += cpu;
        allWakeUps.thread += wakeUpsEnd.thread - wakeUpsStart.thread;
        allWakeUps.process += wakeUpsEnd.process - wakeUpsStart.process;
        state.PauseTiming();
        run.game->resolveTurn();  // no key was pressed: the block grows
        state.ResumeTiming();
    }
    state.counters["calibration_count"] = run.game->state.calibrationCount;
    state.counters["turn_passes"] = static_cast<double>(passes);
    state.counters["formula_passes"] = 2.5 * run.game->state.calibrationCount - 10.0;
    state.counters["turn_seconds_shortest"] = shortestSeconds;
    state.counters["turn_seconds_longest"] = longestSeconds;
    state.counters["cpu_percent_of_one_core"] = 100.0 * allCpu / allSeconds;
    state.counters["cpu_percent_of_one_core_highest"] = 100.0 * highestCpuShare;
    state.counters["wake_ups_a_second"] = static_cast<double>(allWakeUps.thread) / allSeconds;
    state.counters["process_wake_ups_a_second"] =
        static_cast<double>(allWakeUps.process) / allSeconds;
}
BENCHMARK(levelZeroTurn)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// The turn's picture with the cursor's square (and a row of the time bar) in other colours: what
// changes from one present of a turn to the next.
std::vector<std::uint8_t> withCursorChanged(const Surface& surface, const game::GameState& game) {
    constexpr int cellPixels = 16;
    constexpr int cursorPixels = 2 * cellPixels;
    constexpr int barLeft = 2;
    constexpr int barRight = 6;
    constexpr int barRow = 50;
    std::vector<std::uint8_t> pixels(surface.pixels.begin(), surface.pixels.end());
    const int left = cellPixels * static_cast<int>(game.cursorX);
    const int top = cellPixels * static_cast<int>(game.cursorY);
    const auto flip = [&](int x, int y) {
        pixels[static_cast<std::size_t>(y * surfaceWidth + x)] ^= 1;
    };
    for (int y = top; y < top + cursorPixels; ++y) {
        for (int x = left; x < left + cursorPixels; ++x) {
            flip(x, y);
        }
    }
    for (int x = barLeft; x <= barRight; ++x) {
        flip(x, barRow);
    }
    return pixels;
}

// The least a turn can cost in this window: its 60 presents a second, each at its moment and
// each changed from the one before where a turn's are, and nothing else.
void presentOnlyFloor(benchmark::State& state) {
    setUpDisplay();
    Session& run = session();
    if (run.data.empty()) {
        state.SkipWithError("cannot make a scratch directory");
        return;
    }
    const Surface& surface = run.machine.surface();
    const std::vector<std::uint8_t> changed = withCursorChanged(surface, run.game->state);
    const std::array<Frame, 2> frames = {{
        {surfaceWidth, surfaceHeight, surface.pixels, surface.palette},
        {surfaceWidth, surfaceHeight, changed, surface.palette},
    }};
    const Nanoseconds interval = run.platform.refreshInterval();
    double seconds = 0.0;
    double cpu = 0.0;
    long threadWakeUps = 0;
    long processWakeUps = 0;
    std::int64_t presents = 0;
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        const WakeUps wakeUpsStart = wakeUps();
        const auto start = Clock::now();
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        while (std::chrono::duration<double>(Clock::now() - start).count() < floorSeconds) {
            run.platform.present(frames[static_cast<std::size_t>(presents % 2)]);
            ++presents;
            next.tv_nsec += interval;
            while (next.tv_nsec >= nanosecondsPerSecond) {
                next.tv_nsec -= nanosecondsPerSecond;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += cpuSeconds() - cpuStart;
        const WakeUps wakeUpsEnd = wakeUps();
        threadWakeUps += wakeUpsEnd.thread - wakeUpsStart.thread;
        processWakeUps += wakeUpsEnd.process - wakeUpsStart.process;
    }
    state.counters["presents_a_second"] = static_cast<double>(presents) / seconds;
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / seconds;
    state.counters["wake_ups_a_second"] = static_cast<double>(threadWakeUps) / seconds;
    state.counters["process_wake_ups_a_second"] = static_cast<double>(processWakeUps) / seconds;
}
BENCHMARK(presentOnlyFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
