#pragma once

// The headless platform's own controls: a virtual clock that only sleeps advance, input scripted
// at virtual times, and a record of every frame presented and every tone scheduled.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace pinwheel::headless {

struct PresentedFrame {
    Nanoseconds at = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint8_t, 768> palette{};
};

struct Silence {
    Nanoseconds from = 0;
};

// What the machine said the program waits for, and when.
struct WaitReport {
    Nanoseconds at = 0;
    ProgramWait wait = ProgramWait::Nothing;
    bool operator==(const WaitReport&) const = default;
};

// Input events happen at their virtual time, in the order scripted.
void scriptKey(Platform& platform, Nanoseconds at, KeyPress key);
void scriptWindowClose(Platform& platform, Nanoseconds at);
// From `at` on, every program that reads input finds its window closed: a program that runs
// another ends after it, as a whole run ends at once.
void endRunAt(Platform& platform, Nanoseconds at);

// By default only the last frame is kept; tests that look at a sequence keep them all, and
// benchmarks that measure the machine's own work keep none (presents are only counted).
void keepAllFrames(Platform& platform);
void keepNoFrames(Platform& platform);
std::span<const PresentedFrame> presentedFrames(Platform& platform);
const PresentedFrame* lastFrame(Platform& platform);
std::size_t presentCount(Platform& platform);

// The screen as shown at virtual time `at`: the last frame presented at or before it. Requests
// are answered as the clock passes them; finishRequests() answers the rest with the last frame.
void requestFrameAt(Platform& platform, Nanoseconds at);
void finishRequests(Platform& platform);
std::span<const PresentedFrame> requestedFrames(Platform& platform);

std::span<const WaitReport> waitReports(Platform& platform);
std::span<const Tone> scheduledTones(Platform& platform);
std::span<const Silence> silences(Platform& platform);
std::string_view consoleOutput(Platform& platform);
bool displayReleased(Platform& platform);

}  // namespace pinwheel::headless
