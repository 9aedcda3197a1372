#pragma once

// The 8 × 8 glyphs of the PC character set (code page 437): eight rows from the top, the leftmost
// pixel in the most significant bit.

#include <array>
#include <cstdint>

namespace pinwheel {

using GlyphRows = std::array<std::uint8_t, 8>;

const GlyphRows& glyph(std::uint8_t code);

// One line of a glyph as eight pixels: its set bits in `colour`, the others colour 0.
inline void expandGlyphLine(std::uint8_t lineBits, std::uint8_t colour, std::uint8_t* pixels) {
    for (int bit = 0; bit < 8; ++bit) {
        pixels[bit] = (lineBits & (0x80 >> bit)) != 0 ? colour : 0;
    }
}

}  // namespace pinwheel
