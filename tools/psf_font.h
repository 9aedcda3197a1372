#pragma once

// A Linux console font in PC Screen Font format (PSF1 or PSF2, gzip-compressed or plain) with its
// Unicode table: the glyph bitmaps and which glyph shows each character.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pinwheel {

struct PsfFont {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    // Each glyph as `height` rows of `bytesPerRow` bytes, the leftmost pixel in the top bit.
    std::vector<std::vector<std::uint8_t>> glyphs;
    // The glyph that shows a character (its first listing where the table names one twice).
    std::map<char32_t, std::size_t> glyphOfCharacter;

    // The rows of the glyph that shows `character`, if the table lists it.
    std::optional<std::vector<std::uint8_t>> glyphFor(char32_t character) const;
};

// Reads the font at `path`; on failure returns nothing and sets `error`.
std::optional<PsfFont> readPsfFont(const std::string& path, std::string& error);

}  // namespace pinwheel
