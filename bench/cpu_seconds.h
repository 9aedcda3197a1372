#pragma once

// The CPU time this process has used, user and system together, for figures of CPU over wall
// time.

#include <sys/resource.h>

namespace pinwheel::bench {

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace pinwheel::bench
