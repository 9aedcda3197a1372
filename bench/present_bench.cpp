// What showing one 320 × 200 frame costs on the SDL platform, against the physical limit: a plain
// copy of its 64,000 bytes.
//
// BM_Present is the whole present into a 960 × 720 window, on each way of presenting:
// path:0 through the renderer (PINWHEEL_PRESENT=accelerated: palette lookup into the streaming
// texture, the whole-number prescale into the target texture, the smooth copy to the window, the
// renderer's present), path:1 into the window surface (PINWHEEL_PRESENT=software: the scale on
// the CPU and the hand-over of the image). Where SDL_VIDEODRIVER is unset the bench runs on the
// X11 display named by DISPLAY, else, where there is none (as under CI), on SDL's offscreen driver:
// a real window in memory. PINWHEEL_PLATFORM_LOG=1 names the renderer. Real time is the wall clock
// of a present, CPU time the whole process's (the rasteriser's threads too). BM_ConvertFrame is the
// lookup alone; BM_ScaleFrame the software path's scale alone, at several window sizes. The audio
// device is SDL's dummy one unless SDL_AUDIODRIVER says otherwise, so the bench plays nothing.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/frame_scaler.h"
#include "platform/platform.h"
#include "scratch_settings.h"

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
    const char* display = std::getenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", display != nullptr && *display != '\0' ? "x11" : "offscreen", 0);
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
    PaletteTable table{};
    buildPaletteTable(test.palette, table);
    std::vector<std::uint32_t> texels(frameBytes);
    for (auto _ : state) {
        convertFrame(test.pixels, frameWidth, frameHeight, table, texels.data(), frameWidth);
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frameBytes);
}
BENCHMARK(BM_ConvertFrame);

void BM_BuildPaletteTable(benchmark::State& state) {
    const TestFrame test;
    PaletteTable table{};
    for (auto _ : state) {
        buildPaletteTable(test.palette, table);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPaletteTable);

// state.range(0): the source width (320: mode 13, 640: the text console); state.range(1) and
// (2): the letterbox's size.
void BM_ScaleFrame(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0));
    const auto outputWidth = static_cast<int>(state.range(1));
    const auto outputHeight = static_cast<int>(state.range(2));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * frameHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>((i % width + i / width) & 0xFF);
    }
    const TestFrame test;
    PaletteTable table{};
    buildPaletteTable(test.palette, table);
    FrameScaler scaler;
    scaler.configure(width, frameHeight, outputWidth, outputHeight);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outputWidth) * outputHeight);
    for (auto _ : state) {
        scaler.scale(pixels, table, reinterpret_cast<std::uint8_t*>(out.data()),
                     outputWidth * static_cast<int>(sizeof(std::uint32_t)));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * outputWidth * outputHeight *
                            static_cast<std::int64_t>(sizeof(std::uint32_t)));
}
BENCHMARK(BM_ScaleFrame)
    ->ArgNames({"source_width", "width", "height"})
    ->Args({320, 960, 720})    // the window's first size: 3 × 3.6
    ->Args({320, 900, 675})    // 900 × 700: 2.8125 × 3.375
    ->Args({320, 1280, 960})   // full screen at 1280 × 1024
    ->Args({320, 1440, 1080})  // full screen at 1920 × 1080
    ->Args({640, 960, 720})    // the text console, 1.5 × 3.6
    ->Unit(benchmark::kMicrosecond);

// state.range(0): 0 through the renderer, 1 into the window surface; state.range(1): 1 to change
// the palette at every present, so the table is rebuilt each time.
void BM_Present(benchmark::State& state) {
    chooseDrivers();
    setenv("PINWHEEL_PRESENT", state.range(0) == 0 ? "accelerated" : "software", 1);
    const TestFrame test;
    PlatformOptions options;
    options.programName = "present bench";
    Platform platform(options);
    platform.present(test.frame(test.palette));  // opens the window
    const bool changePalette = state.range(1) != 0;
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
    ->ArgNames({"path", "palette_changes"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinwheel

BENCHMARK_MAIN();
