#pragma once

// The grid of 8 × 8 character cells over the surface, and the two operations text is made of:
// drawing one glyph into a cell and scrolling rows of cells up, each on the pixels and on the
// record of what text stands where. Rows and columns count from 1.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "screen/surface.h"
#include "text/glyphs.h"
#include "text/text_on_screen.h"

namespace pinwheel::text_grid {

inline constexpr int columns = 40;
inline constexpr int pastRightEdge = columns + 1;  // the next character wraps
inline constexpr int rows = 25;
inline constexpr int textAreaBottom = 24;  // rows 1..24 scroll; row 25 lies outside
inline constexpr int cellSize = 8;
inline constexpr int cellRowBytes = cellSize * surfaceWidth;
static_assert(TextOnScreen::columns == columns && TextOnScreen::rows == rows);

// The top-left pixel of a cell.
inline std::uint8_t* cellPixels(Surface& surface, int row, int column) {
    return &surface.pixels[(row - 1) * cellRowBytes + (column - 1) * cellSize];
}

// All 64 pixels of the cell: the glyph's set pixels in `colour`, the others colour 0.
inline void drawGlyph(Surface& surface, TextOnScreen& text, int row, int column, std::uint8_t code,
                      std::uint8_t colour) {
    const GlyphRows& glyphRows = glyph(code);
    std::uint8_t* cell = cellPixels(surface, row, column);
    for (int line = 0; line < cellSize; ++line) {
        expandGlyphLine(glyphRows[line], colour, cell + line * surfaceWidth);
    }
    surface.changed = true;
    text.put(row, column, code);
}

// Rows 2..bottomRow move up one row (row 1 is lost) and bottomRow becomes colour 0.
inline void scrollUp(Surface& surface, TextOnScreen& text, int bottomRow) {
    std::memmove(&surface.pixels[0], &surface.pixels[cellRowBytes],
                 static_cast<std::size_t>((bottomRow - 1) * cellRowBytes));
    std::fill_n(surface.pixels.begin() + (bottomRow - 1) * cellRowBytes, cellRowBytes, 0);
    surface.changed = true;
    text.scrollUp(bottomRow);
}

}  // namespace pinwheel::text_grid
