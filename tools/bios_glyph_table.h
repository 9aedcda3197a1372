#pragma once

// The 8 × 8 glyph table of a PC VGA BIOS image: 256 glyphs of 8 bytes, glyph 0 first, each glyph
// top row first with the leftmost pixel in the high bit (the layout the services' glyphs use).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/glyphs.h"

namespace pinwheel {

inline constexpr int glyphTableGlyphs = 256;
inline constexpr int glyphTableBytes = glyphTableGlyphs * 8;

using GlyphTable = std::array<GlyphRows, glyphTableGlyphs>;

struct FoundGlyphTable {
    GlyphTable glyphs{};
    std::size_t offsetBytes = 0;  // where the table starts in the image
};

// The table in `image`, found by its first two glyphs: glyph 0 blank (eight zero bytes) and
// glyph 1 the smiling face. Refused, with `error` set, when the image holds no such start, when
// the table found runs past the image's end, or when the image holds two different tables.
std::optional<FoundGlyphTable> findGlyphTable(std::span<const std::uint8_t> image,
                                              std::string& error);

// The bytes of the BIOS image at `path`; refused, with `error` set, when it cannot be read or is
// larger than any BIOS image.
std::optional<std::vector<std::uint8_t>> readBiosImage(const std::string& path, std::string& error);

// A sanity check on a table before it is used: only codes 0, 32 (space) and 255 (no-break space)
// are blank, and no two other codes share a bitmap. Sets `error` to the codes that break it.
bool checkGlyphsDistinct(const GlyphTable& table, std::string& error);

}  // namespace pinwheel
