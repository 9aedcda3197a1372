// Puts, captures and drawing against their physical limit: a COPY put of a 320 × 40 card against
// one memcpy of its 12,800 bytes, the combining actions per byte, a whole-screen flood fill, lines
// and the filled boxes of the time bar.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "platform/headless/headless_platform.h"
#include "screen/block_layout.h"
#include "screen/picture_writer.h"

namespace pinwheel {
namespace {

constexpr int cardWidth = 320;
constexpr int cardHeight = 40;
// The 12,800 pixels at two to a word take 6,400 words; the two words over leave room for the
// block's header. A change to the card's size must be carried into this number by hand.
constexpr std::size_t cardWords = 6402;
constexpr std::size_t cardPixelBytes = cardWidth * cardHeight;

std::vector<std::uint16_t> cardBlock() {
    std::vector<std::uint8_t> pixels(cardPixelBytes);
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        // The cast keeps the low eight bits, and the row number shifts the pattern from row to
        // row: pixel 320, the first of row 1, is 2240 + 1 = 2241, stored as 193.
        pixels[index] = static_cast<std::uint8_t>(index * 7 + index / 320);
    }
    std::vector<std::uint16_t> card(cardWords);
    buildBlock(card, 0, {cardWidth, cardHeight, pixels});
    return card;
}

void memcpyOfACard(benchmark::State& state) {
    const std::vector<std::uint16_t> card = cardBlock();
    // A byte view into the card's words, not a copy, so the card must outlive it. The header is
    // skipped to leave the pixels alone.
    const std::span<const std::uint8_t> source =
        blockRoom(std::span<const std::uint16_t>(card), 0).subspan(blockHeaderBytes);
    std::vector<std::uint8_t> surface(surfaceBytes);
    for (auto _ : state) {
        // The same rows as the put at {0, 80}. The card is as wide as the surface, so its 40 rows
        // lie end to end and one copy covers them.
        std::memcpy(surface.data() + surfaceWidth * 80, source.data(), cardPixelBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cardPixelBytes));
}
BENCHMARK(memcpyOfACard);

void putOfACard(benchmark::State& state) {
    // The benchmark argument carries the action as an integer, so the registration below casts
    // each one the other way.
    const auto action = static_cast<PutAction>(state.range(0));
    Platform platform;
    headless::keepNoFrames(platform);  // the put's own work, not the headless record of frames
    Machine machine(platform);
    machine.setScreenMode(13);
    const std::vector<std::uint16_t> card = cardBlock();
    for (auto _ : state) {
        // The screen is not reset between passes: a combining action works on the pixels the pass
        // before left.
        machine.putBlock({0, 80}, card, 0, action);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cardPixelBytes));
}
BENCHMARK(putOfACard)
    ->ArgName("action")
    ->Arg(static_cast<int>(PutAction::COPY))
    ->Arg(static_cast<int>(PutAction::OR))
    ->Arg(static_cast<int>(PutAction::AND))
    ->Arg(static_cast<int>(PutAction::INVERT))
    ->Arg(static_cast<int>(PutAction::XOR));

// A board cell: a tile picture put over its backdrop, as every repaint does a hundred times.
void putOfATile(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    std::array<std::uint16_t, 156> tile{};
    // Both corners belong to the block, so this takes 16 × 16 pixels. It must follow the mode
    // change and come before the loop, which times puts only.
    machine.captureBlock({0, 0}, {15, 15}, tile, 0);
    for (auto _ : state) {
        machine.putBlock({96, 64}, tile, 0, PutAction::COPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 256));
}
BENCHMARK(putOfATile);

void captureOfAStarArea(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    std::array<std::uint16_t, 801> saved{};
    for (auto _ : state) {
        machine.captureBlock({32, 16}, {62, 52}, saved, 0);
        benchmark::DoNotOptimize(saved.data());
    }
    // Corners included, the area is 62 - 32 + 1 = 31 by 52 - 16 + 1 = 37: 1,147 pixel bytes,
    // header not counted.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 31 * 37));
}
BENCHMARK(captureOfAStarArea);

// Nothing here draws the border colour, 200, so only the screen's edges stop the fill.
void floodFillOfTheScreen(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    std::uint8_t fill = 1;
    for (auto _ : state) {
        // Alternate colours so that every fill repaints all 64,000 pixels.
        machine.floodFill({160, 100}, fill, 200);
        fill = fill == 1 ? 2 : 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * surfaceBytes));
}
BENCHMARK(floodFillOfTheScreen);

void floodFillOfTheLogoCircle(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    // Drawn once, outside the timing. The fills stop at its colour, 44, and paint only 1 and 2, so
    // the outline lasts through every pass.
    machine.drawCircle({150, 90}, 50, 44);
    std::uint8_t fill = 1;
    for (auto _ : state) {
        machine.floodFill({150, 90}, fill, 44);
        fill = fill == 1 ? 2 : 1;
    }
}
BENCHMARK(floodFillOfTheLogoCircle);

struct LineCase {
    Point from, to;
    // The longer axis with both ends counted: the second line spans 20 across and 199 down, hence
    // 200.
    int pixels;
};

void drawLine(benchmark::State& state) {
    const std::array<LineCase, 3> lines = {{
        {{0, 0}, {319, 199}, 320},    // mostly horizontal
        {{100, 0}, {120, 199}, 200},  // mostly vertical
        {{0, 100}, {319, 100}, 320},  // one run, like the time bar's progress line
    }};
    const LineCase& line = lines[static_cast<std::size_t>(state.range(0))];
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    for (auto _ : state) {
        machine.drawLine(line.from, line.to, 9);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * line.pixels));
}
// The range includes both ends and indexes the array of cases, so a fourth line needs the array's
// size and this range changed together.
BENCHMARK(drawLine)->ArgName("line")->DenseRange(0, 2);

// The full time bar: a filled box of 8 × 160 pixels.
void fillBoxOfTheTimeBar(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    for (auto _ : state) {
        // Corners included: 15 - 8 + 1 = 8 across and 175 - 16 + 1 = 160 down.
        machine.fillBox({8, 16}, {15, 175}, 40);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 8 * 160));
}
BENCHMARK(fillBoxOfTheTimeBar);

void drawCircle(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    machine.setScreenMode(13);
    for (auto _ : state) {
        machine.drawCircle({150, 90}, 50, 44);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawCircle);

}  // namespace
}  // namespace pinwheel

// Supplies main, which runs what the BENCHMARK lines registered during static initialisation; a
// function without such a line is not run.
BENCHMARK_MAIN();
