/*
 * Bounds the change by comparing the two frames row by row. Equal rows are skipped whole; each
 * differing row is scanned inward from both ends and widens the left and right limits.
 */
#include "platform/changed_area.h"

#include <algorithm>
#include <cstring>

namespace pinwheel {

FrameArea changedArea(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> next,
                      int width, int height) {
    const auto rowBytes = static_cast<std::size_t>(width);
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* was = shown.data() + rowBytes * static_cast<std::size_t>(y);
        const std::uint8_t* is = next.data() + rowBytes * static_cast<std::size_t>(y);
        if (std::memcmp(was, is, rowBytes) == 0) {
            continue;
        }
        if (top < 0) {
            top = y;
        }
        bottom = y;
        int first = 0;
        // Neither scan needs a bound check: memcmp found a difference in this row, so each stops
        // at a changed pixel.
        while (was[first] == is[first]) {
            ++first;
        }
        int last = width - 1;
        while (was[last] == is[last]) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) {
        return {};
    }
    // The limits are inclusive, hence the + 1: changes in columns 5 to 7 give a width of 3.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace pinwheel
