#pragma once

// The two timers of the PC: the system clock's tick of about 1/18.2 second, and the sound tick
// of the tone player, both divided down from the same 1,193,182 Hz timer input.

#include "platform/platform.h"

namespace pinwheel {

inline constexpr std::int64_t pitInputHz = 1'193'182;
inline constexpr std::int64_t pitCyclesPerClockTick = 65'536;
inline constexpr std::int64_t pitCyclesPerSoundTick = 2'048;
// The speaker's divider is computed from this rounder figure.
inline constexpr std::int64_t speakerDividend = 1'193'180;

inline constexpr double clockTickNanoseconds =
    static_cast<double>(pitCyclesPerClockTick) * nanosecondsPerSecond / pitInputHz;

// The length of `ticks` sound ticks, to the nanosecond below.
constexpr Nanoseconds soundTicksToNanoseconds(std::int64_t ticks) {
    return ticks * pitCyclesPerSoundTick * nanosecondsPerSecond / pitInputHz;
}

}  // namespace pinwheel
