// The machine pace on the real clock (the SDL platform, no window): how far the emulated clock
// strays from real time, how much CPU a busy keyboard-polling loop takes, and the calibration
// count the pace yields. Each runs once for several seconds; the figures are reported as
// counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "cpu_seconds.h"
#include "machine/machine.h"
#include "scratch_settings.h"

namespace pinwheel {
namespace {

using bench::cpuSeconds;
using Clock = std::chrono::steady_clock;

// A busy loop of keyboard polls for five seconds of real time.
void busyPollKeyLoop(benchmark::State& state) {
    Platform platform({.programName = "pace"});
    Machine machine(platform);
    double worstLeadMs = 0.0;
    double worstLagMs = 0.0;
    double cpuShare = 0.0;
    std::int64_t polls = 0;
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        const auto start = Clock::now();
        const Nanoseconds emulatedStart = machine.emulatedTime();
        while (Clock::now() - start < std::chrono::seconds(5)) {
            machine.pollKey();
            ++polls;
            if (polls % 64 == 0) {
                const double realMs =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const double emulatedMs =
                    static_cast<double>(machine.emulatedTime() - emulatedStart) / 1e6;
                worstLeadMs = std::max(worstLeadMs, emulatedMs - realMs);
                worstLagMs = std::max(worstLagMs, realMs - emulatedMs);
            }
        }
        const double realSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpuShare = (cpuSeconds() - cpuStart) / realSeconds;
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpuShare;
    state.counters["emulated_ahead_ms_worst"] = worstLeadMs;
    state.counters["emulated_behind_ms_worst"] = worstLagMs;
    state.counters["polls_per_second"] = static_cast<double>(polls) / 5.0;
}
BENCHMARK(busyPollKeyLoop)->Iterations(1)->Unit(benchmark::kSecond);

// The game's calibration: wait for the clock text to change, then count passes of "count, read
// the clock text, compare" until it changes again.
void calibrationCount(benchmark::State& state) {
    Platform platform({.programName = "pace"});
    Machine machine(platform);
    float count = 0.0f;
    for (auto _ : state) {
        std::string mark = machine.clockText();
        while (machine.clockText() == mark) {
        }
        mark = machine.clockText();
        count = 0.0f;
        do {
            count += 1.0f;
        } while (machine.clockText() == mark);
    }
    state.counters["calibration_count"] = count;
    state.counters["level0_turn_passes"] = 2.5 * count - 10.0;
}
BENCHMARK(calibrationCount)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
