#pragma once

// The part of a frame that differs from the frame shown before it: the smallest rectangle that
// holds every changed pixel, so that a host hands over (and its compositor blends anew) only
// that. A turn's flashing cursor changes a few cells of the screen in every frame.

#include <cstdint>
#include <span>

namespace pinwheel {

struct FrameArea {
    int x = 0;
    int y = 0;
    int width = 0;  // 0: nothing changed
    int height = 0;
    bool operator==(const FrameArea&) const = default;
};

// Where `next` differs from `shown`, both `width` × `height` pixels row after row.
FrameArea changedArea(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> next,
                      int width, int height);

}  // namespace pinwheel
