#pragma once

// The headless platform's own controls: a virtual clock that only sleeps advance, input scripted
// at virtual times, and a record of every frame presented and every tone scheduled.

#include <array>
#include <cstdint>
#include <functional>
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
    std::size_t tonesBefore = 0;  // how many tones had been scheduled: the ones it can cut
};

struct Stall {
    Nanoseconds at = 0;
    Nanoseconds length = 0;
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

// The machine is paused at `at` for `length` of real time, as a player pauses it on a screen:
// the clock stands meanwhile, as the other platforms' does, so the run goes on as if nothing had
// happened; the pause's end comes as an event at `at`, which the machine notes in the recording.
void pauseAt(Platform& platform, Nanoseconds at, Nanoseconds length);

// The host stops for `length` when its clock reaches `at` (a cold disk, a busy machine): the
// sleep that passes `at` ends that much later.
void stallAt(Platform& platform, Nanoseconds at, Nanoseconds length);

// By default only the last frame is kept; tests that look at a sequence keep them all, and
// benchmarks that measure the machine's own work keep none (presents are only counted).
void keepAllFrames(Platform& platform);
void keepNoFrames(Platform& platform);
std::span<const PresentedFrame> presentedFrames(Platform& platform);
const PresentedFrame* lastFrame(Platform& platform);
std::size_t presentCount(Platform& platform);
// The sleeps that moved the clock on: on a real host, each would have woken the program.
std::size_t sleepCount(Platform& platform);

// The screen as shown at virtual time `at`: the last frame presented at or before it. Requests
// are answered as the clock passes them; finishRequests() answers the rest with the last frame.
void requestFrameAt(Platform& platform, Nanoseconds at);
void finishRequests(Platform& platform);
std::span<const PresentedFrame> requestedFrames(Platform& platform);

// The run followed as the virtual clock passes it, for a record written as the run goes rather
// than kept whole: the screen at each moment n / framesPerSecond seconds (the last frame
// presented at or before it), passed on as soon as the clock has gone past the moment, and the
// tones and silences as the programs ask for them. finishRequests() passes the moments before
// the clock's time then (at least the first), and ends the following.
struct RunFollower {
    int framesPerSecond = 60;
    // `frame` is what the screen shows at the next `moments` moments; a frame without pixels
    // before the first present. A frame that stays on the screen is passed again as the clock
    // goes on.
    std::function<void(const PresentedFrame& frame, std::int64_t moments)> framesShown;
    std::function<void(const Tone& tone)> toneScheduled;
    std::function<void(Nanoseconds from)> tonesSilenced;
};
// Needs the frames kept (the default, or keepAllFrames).
void followRun(Platform& platform, RunFollower follower);

std::span<const WaitReport> waitReports(Platform& platform);
std::span<const Tone> scheduledTones(Platform& platform);
std::span<const Silence> silences(Platform& platform);
// The tones as the speaker plays them: each silence cuts off the tone sounding at its moment
// (which keeps the sound ticks it sounded, to the nearest) and drops the ones that would have
// come after it, of those scheduled before it.
std::vector<Tone> tonesAsHeard(Platform& platform);
std::string_view consoleOutput(Platform& platform);
// The screen's text as the machine last told it: the 40 codes of row `row` (1..25), blanks
// before it was told, and how many times that row was told.
inline constexpr int screenTextColumns = 40;
inline constexpr int screenTextRows = 25;
std::string_view screenText(Platform& platform, int row);
std::size_t screenTextTellings(Platform& platform, int row);
bool displayReleased(Platform& platform);

}  // namespace pinwheel::headless
