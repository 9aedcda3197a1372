#pragma once

// The code page 437 glyphs the font converter does not take from the console font, drawn by hand
// in the font's own style: rows from the top, '#' a set pixel, '.' a clear one.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pinwheel {

enum class HandDrawnReason {
    MissingFromFont,          // the font's Unicode table does not list the character
    FontShowsOtherCharacter,  // the table lists it, but the bitmap it names shows another character
    FontGlyphThin,            // drawn with 1-pixel strokes that do not meet the 2-pixel lines
};

struct HandDrawnGlyph {
    std::uint8_t code = 0;
    HandDrawnReason reason = HandDrawnReason::MissingFromFont;
    std::array<std::string_view, 8> rows{};
};

std::span<const HandDrawnGlyph> handDrawnGlyphs();

}  // namespace pinwheel
