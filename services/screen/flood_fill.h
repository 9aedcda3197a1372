#pragma once

// The flood fill's walk by spans over the surface's pixels, and the queue of pending spans it
// works through.

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/surface.h"

namespace pinwheel {

// A painted span whose neighbouring rows are still to be searched. A span found by searching the
// row next to its parent span carries the parent's columns and the direction it was found in; the
// start span has neither.
struct PendingSpan {
    std::int16_t y = 0;
    std::int16_t left = 0;
    std::int16_t right = 0;
    std::int16_t parentLeft = 0;
    std::int16_t parentRight = -1;  // an empty range for the start span
    std::int8_t direction = 0;      // +1 found below its parent, -1 above, 0 the start span
};

// Every span is painted and queued at most once, and spans on a row are separated by border
// pixels, so a row holds at most one span for every two pixels: this many cover any screen.
inline constexpr std::size_t pendingSpanCapacity = (surfaceWidth + 1) / 2 * surfaceHeight;

struct FillResult {
    std::int64_t pixelsPainted = 0;
    bool queueOverflowed = false;  // never for a queue of pendingSpanCapacity
};

// Fills from (x, y), a pixel on the screen that is not of colour `border`, through the pixels
// that are not `border`, connected left, right, up and down. A span whose pixels all were `fill`
// already starts no further search, except the span through the start.
FillResult fillSpans(std::span<std::uint8_t, surfaceBytes> pixels, std::span<PendingSpan> queue,
                     int x, int y, std::uint8_t fill, std::uint8_t border);

}  // namespace pinwheel
