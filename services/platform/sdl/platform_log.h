#pragma once

// A trace of what the platform does with the window and the audio device, on standard error,
// for tests and for finding out why a machine shows or sounds nothing. Only when the environment
// variable PINWHEEL_PLATFORM_LOG is set.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace pinwheel::sdl {

inline bool platformLogging() {
    static const bool enabled = std::getenv("PINWHEEL_PLATFORM_LOG") != nullptr;
    return enabled;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline void
platformLog(const char* format, ...) {
    if (!platformLogging()) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("platform: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
}

}  // namespace pinwheel::sdl
