#pragma once

// The platform's clock: CLOCK_MONOTONIC counted from a start point, readable from any thread.

#include <ctime>

#include "platform/platform.h"

namespace pinwheel::sdl {

class MonotonicClock {
  public:
    MonotonicClock() { clock_gettime(CLOCK_MONOTONIC, &start_); }

    Nanoseconds elapsed() const {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (now.tv_sec - start_.tv_sec) * nanosecondsPerSecond + (now.tv_nsec - start_.tv_nsec);
    }

    // The absolute CLOCK_MONOTONIC time of `elapsed` nanoseconds after the start.
    timespec absolute(Nanoseconds elapsed) const {
        const Nanoseconds total = start_.tv_nsec + elapsed;
        timespec at{};
        at.tv_sec = start_.tv_sec + static_cast<time_t>(total / nanosecondsPerSecond);
        at.tv_nsec = static_cast<long>(total % nanosecondsPerSecond);
        if (at.tv_nsec < 0) {
            at.tv_nsec += nanosecondsPerSecond;
            --at.tv_sec;
        }
        return at;
    }

  private:
    timespec start_{};
};

}  // namespace pinwheel::sdl
