// The real cost of the calls the game's two loops are made of: the keyboard poll of the player
// loop and the clock text of the calibration loop. The headless platform's clock is virtual, so
// the machine's pace sleeps cost nothing here and the figures are the work itself.

#include <benchmark/benchmark.h>

#include "machine/machine.h"

namespace pinwheel {
namespace {

void pollKeyWithNoKey(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.pollKey());
    }
}
BENCHMARK(pollKeyWithNoKey);

void clockText(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.clockText());
    }
}
BENCHMARK(clockText);

// One pass of the calibration loop: a count, a clock text, a comparison.
void calibrationPass(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    const std::string mark = machine.clockText();
    float count = 0.0f;
    for (auto _ : state) {
        count += 1.0f;
        benchmark::DoNotOptimize(machine.clockText() != mark);
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(calibrationPass);

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
