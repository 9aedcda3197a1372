#pragma once

// The 8 × 8 glyphs of the PC character set (code page 437): eight rows from the top, the leftmost
// pixel in the most significant bit.

#include <array>
#include <cstdint>

namespace pinwheel {

using GlyphRows = std::array<std::uint8_t, 8>;

const GlyphRows& glyph(std::uint8_t code);

}  // namespace pinwheel
