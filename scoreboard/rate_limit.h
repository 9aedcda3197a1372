#pragma once

// Submissions a minute from one address: the last minute's are counted, and past the limit a
// submission is turned away until the oldest of them is a minute old.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pinwheel::scoreboard {

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    // `perMinute` 0: no limit.
    explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

    // Counts a submission from `address` at `now`; none when it may go on, else how long until
    // it may.
    std::optional<std::chrono::seconds> take(const std::string& address, Clock::time_point now);

  private:
    void forgetIdle(Clock::time_point now);

    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> recent_;
    Clock::time_point lastSweep_{};
};

}  // namespace pinwheel::scoreboard
