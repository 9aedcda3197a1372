/*
 * Takes the process's memory figures from Linux's /proc and from the allocator's own statistics.
 */
#include "peak_memory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace pinwheel::soak {

namespace {

std::optional<std::int64_t> statusField(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon makes the field's name match whole; stoll skips the blanks and stops before
        // the unit.
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> peakResidentKilobytes() {
    return statusField("VmHWM");
}

std::optional<std::int64_t> residentKilobytes() {
    return statusField("VmRSS");
}

std::int64_t heapBytesInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Forces the write now, so that a refusal shows in the stream's state returned next.
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace pinwheel::soak
