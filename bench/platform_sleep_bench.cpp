// How precisely the SDL platform sleeps: the pace sleeps about a millisecond at a time, so a sleep
// must end close to its deadline. Reported as counters: the mean and the worst lateness of a
// 1 ms sleep, with and without waking on input (no input comes). SDL's dummy video driver is used
// unless SDL_VIDEODRIVER names another, so no window or display is needed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "platform/platform.h"
#include "scratch_settings.h"

namespace pinwheel {
namespace {

void sleepOneMillisecond(benchmark::State& state, WakeOn wake) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Platform platform;
    double totalLateNs = 0.0;
    double worstLateNs = 0.0;
    for (auto _ : state) {
        const Nanoseconds deadline = platform.now() + nanosecondsPerMillisecond;
        platform.sleepUntil(deadline, wake);
        const auto late = static_cast<double>(platform.now() - deadline);
        totalLateNs += late;
        worstLateNs = std::max(worstLateNs, late);
    }
    state.counters["late_us_mean"] = totalLateNs / 1e3 / static_cast<double>(state.iterations());
    state.counters["late_us_worst"] = worstLateNs / 1e3;
}

void BM_SleepOneMillisecond(benchmark::State& state) {
    sleepOneMillisecond(state, WakeOn::Deadline);
}
BENCHMARK(BM_SleepOneMillisecond)->Iterations(2'000)->Unit(benchmark::kMicrosecond);

void BM_SleepOneMillisecondOrInput(benchmark::State& state) {
    sleepOneMillisecond(state, WakeOn::DeadlineOrInput);
}
BENCHMARK(BM_SleepOneMillisecondOrInput)->Iterations(2'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
