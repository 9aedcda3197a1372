#pragma once

// The platform's clock: CLOCK_MONOTONIC counted from a start point, readable from any thread.
// It stands still while the machine is paused, and then goes on from where it stood, so that
// neither the programs nor the speaker's timeline, which both run on it, see the pause.

#include <atomic>
#include <ctime>

#include "platform/platform.h"

namespace pinwheel::sdl {

class PlatformClock {
  public:
    PlatformClock() { clock_gettime(CLOCK_MONOTONIC, &start_); }

    Nanoseconds elapsed() const {
        const Nanoseconds stoodAt = stoodAt_.load();
        return stoodAt >= 0 ? stoodAt : sinceStart() - stoodFor_.load();
    }

    bool standing() const { return stoodAt_.load() >= 0; }
    void stand() {
        if (!standing()) {
            stoodAt_.store(sinceStart() - stoodFor_.load());
        }
    }
    // Answers how long it stood this time.
    Nanoseconds goOn() {
        const Nanoseconds stoodAt = stoodAt_.load();
        if (stoodAt < 0) {
            return 0;
        }
        const Nanoseconds stoodBefore = stoodFor_.load();
        stoodFor_.store(sinceStart() - stoodAt);
        stoodAt_.store(-1);
        return stoodFor_.load() - stoodBefore;
    }

    // The absolute CLOCK_MONOTONIC time at which the running clock reads `elapsed`.
    timespec absolute(Nanoseconds elapsed) const {
        const Nanoseconds total = start_.tv_nsec + elapsed + stoodFor_.load();
        timespec at{};
        at.tv_sec = start_.tv_sec + static_cast<time_t>(total / nanosecondsPerSecond);
        at.tv_nsec = static_cast<long>(total % nanosecondsPerSecond);
        if (at.tv_nsec < 0) {
            at.tv_nsec += nanosecondsPerSecond;
            --at.tv_sec;
        }
        return at;
    }

    // The time since the start, which never stands: for the platform's own timing.
    Nanoseconds sinceStart() const {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (now.tv_sec - start_.tv_sec) * nanosecondsPerSecond + (now.tv_nsec - start_.tv_nsec);
    }

  private:
    timespec start_{};
    std::atomic<Nanoseconds> stoodFor_{0};  // how long it has stood in all
    std::atomic<Nanoseconds> stoodAt_{-1};  // what it reads while it stands; -1 while it runs
};

}  // namespace pinwheel::sdl
