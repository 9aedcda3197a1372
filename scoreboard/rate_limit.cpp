#include "rate_limit.h"

namespace pinwheel::scoreboard {

namespace {

constexpr auto window = std::chrono::minutes(1);

}  // namespace

std::optional<std::chrono::seconds> RateLimit::take(const std::string& address,
                                                    Clock::time_point now) {
    if (perMinute_ <= 0) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    forgetIdle(now);
    std::deque<Clock::time_point>& times = recent_[address];
    while (!times.empty() && now - times.front() >= window) {
        times.pop_front();
    }
    if (static_cast<int>(times.size()) >= perMinute_) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(times.front() + window - now);
        return std::max(wait, std::chrono::seconds(1));
    }
    times.push_back(now);
    return std::nullopt;
}

// Addresses quiet for a minute are forgotten, once a minute, so the map stays as small as the
// last minute's senders.
void RateLimit::forgetIdle(Clock::time_point now) {
    if (now - lastSweep_ < window) {
        return;
    }
    lastSweep_ = now;
    std::erase_if(recent_, [&](const auto& entry) {
        return entry.second.empty() || now - entry.second.back() >= window;
    });
}

}  // namespace pinwheel::scoreboard
