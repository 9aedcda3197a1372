#pragma once

// The process's peak resident set (VmHWM of /proc/self/status), and its reset, so that the peak
// of a stretch of work can be measured on its own; the resident set; and the heap's bytes in use.

#include <cstdint>
#include <optional>

namespace pinwheel::soak {

// Kilobytes; none where /proc cannot be read.
std::optional<std::int64_t> peakResidentKilobytes();
std::optional<std::int64_t> residentKilobytes();

// The bytes the allocator has handed out and not had back (its arena's and its mapped chunks').
std::int64_t heapBytesInUse();

// Starts the peak anew from the present resident set (writes 5 to /proc/self/clear_refs);
// answers whether it could.
bool resetPeakResident();

}  // namespace pinwheel::soak
