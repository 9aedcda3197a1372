// The cost of the status line, which the game prints again for every award (once per removed
// tile while a line clears): the score and level through their template, and the heart.

#include <benchmark/benchmark.h>

#include "machine/machine.h"

namespace pinwheel {
namespace {

constexpr int statusRow = 2;
constexpr int statusColumn = 31;
constexpr int heartColumn = 37;
constexpr int heartCode = 3;

void statusLineNumbers(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    machine.setTextColour(255);
    float score = 0.0f;
    const float level = 12.0f;
    for (auto _ : state) {
        machine.setCursor(statusRow, statusColumn);
        machine.printFormatted("###### ##", {score, level}, LineEnd::Yes);
        score = score < 999'990.0f ? score + 15.0f : 0.0f;
    }
    benchmark::DoNotOptimize(machine.surface().pixels.data());
}
BENCHMARK(statusLineNumbers);

// The whole status line as the game prints it: colour, place, numbers, then the heart.
void statusLineWithHeart(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    float score = 0.0f;
    const float level = 12.0f;
    for (auto _ : state) {
        machine.setTextColour(255);
        machine.setCursor(statusRow, statusColumn);
        machine.printFormatted("###### ##", {score, level}, LineEnd::Yes);
        machine.setTextColour(216);
        machine.setCursor(statusRow, heartColumn);
        machine.printText(machine.charText(heartCode), LineEnd::Yes);
        score = score < 999'990.0f ? score + 15.0f : 0.0f;
    }
    benchmark::DoNotOptimize(machine.surface().pixels.data());
}
BENCHMARK(statusLineWithHeart);

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
