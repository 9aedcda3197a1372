// What showing one 320 × 200 frame costs on the SDL platform, against the physical limit: a plain
// copy of its 64,000 bytes.
//
// Where no video driver is named (SDL_VIDEODRIVER unset, as under CI, which has no display) the
// bench runs on SDL's offscreen driver: a real window and renderer in memory, so BM_Present is the
// whole present (palette lookup into the streaming texture, the whole-number prescale into the
// target texture, the smooth copy to the 960 × 720 window, the renderer's present) on whatever
// renderer that driver gives (PINWHEEL_PLATFORM_LOG=1 names it). Set SDL_VIDEODRIVER=x11 to measure
// a desktop. BM_ConvertFrame is the lookup alone. The audio device is SDL's dummy one unless
// SDL_AUDIODRIVER says otherwise, so the bench plays nothing.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/frame_conversion.h"

namespace pinwheel {
namespace {

constexpr int frameWidth = 320;
constexpr int frameHeight = 200;
constexpr int frameBytes = frameWidth * frameHeight;

// A picture that uses every palette entry, and two palettes to switch between.
struct TestFrame {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(frameBytes);
    std::array<std::uint8_t, 768> palette{};
    std::array<std::uint8_t, 768> otherPalette{};

    TestFrame() {
        for (int i = 0; i < frameBytes; ++i) {
            pixels[i] = static_cast<std::uint8_t>((i % frameWidth + i / frameWidth) & 0xFF);
        }
        for (int i = 0; i < 768; ++i) {
            palette[i] = static_cast<std::uint8_t>(i % 64);
            otherPalette[i] = static_cast<std::uint8_t>(63 - i % 64);
        }
    }
    Frame frame(const std::array<std::uint8_t, 768>& colours) const {
        return {frameWidth, frameHeight, pixels, colours};
    }
};

void chooseDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void BM_Memcpy(benchmark::State& state) {
    const TestFrame test;
    std::vector<std::uint8_t> copy(frameBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), test.pixels.data(), frameBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frameBytes);
}
BENCHMARK(BM_Memcpy);

void BM_ConvertFrame(benchmark::State& state) {
    const TestFrame test;
    sdl::PaletteTable table{};
    sdl::buildPaletteTable(test.palette, table);
    std::vector<std::uint32_t> texels(frameBytes);
    for (auto _ : state) {
        sdl::convertFrame(test.pixels, frameWidth, frameHeight, table, texels.data(), frameWidth);
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frameBytes);
}
BENCHMARK(BM_ConvertFrame);

void BM_BuildPaletteTable(benchmark::State& state) {
    const TestFrame test;
    sdl::PaletteTable table{};
    for (auto _ : state) {
        sdl::buildPaletteTable(test.palette, table);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPaletteTable);

// state.range(0): 1 to change the palette at every present, so the table is rebuilt each time.
void BM_Present(benchmark::State& state) {
    chooseDrivers();
    const TestFrame test;
    PlatformOptions options;
    options.programName = "present bench";
    Platform platform(options);
    platform.present(test.frame(test.palette));  // opens the window
    const bool changePalette = state.range(0) != 0;
    bool other = false;
    for (auto _ : state) {
        other = changePalette && !other;
        platform.present(test.frame(other ? test.otherPalette : test.palette));
    }
    state.SetBytesProcessed(state.iterations() * frameBytes);
    state.SetLabel(std::getenv("SDL_VIDEODRIVER"));
    platform.releaseDisplay();
}
BENCHMARK(BM_Present)
    ->ArgName("palette_changes")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
