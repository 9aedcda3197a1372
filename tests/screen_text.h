#pragma once

// Reading text back from the surface: which character each 8 × 8 cell shows.

#include <string>

#include "machine/machine.h"
#include "text/glyphs.h"

namespace pinwheel::testing {

// Whether the cell at text row and column (from 1) shows exactly the glyph of `code` in `colour`
// on colour 0.
inline bool cellHolds(const Machine& machine, int row, int column, std::uint8_t code,
                      std::uint8_t colour) {
    const GlyphRows& rows = glyph(code);
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (rows[line] & (0x80 >> bit)) != 0;
            if (machine.pixel(8 * (column - 1) + bit, 8 * (row - 1) + line) != (set ? colour : 0)) {
                return false;
            }
        }
    }
    return true;
}

// The character the cell shows in `colour`: the first code whose glyph it shows, printable ASCII
// first; '\0' when it shows none.
inline char cellCharacter(const Machine& machine, int row, int column, std::uint8_t colour) {
    for (int code = ' '; code <= '~'; ++code) {
        if (cellHolds(machine, row, column, static_cast<std::uint8_t>(code), colour)) {
            return static_cast<char>(code);
        }
    }
    for (int code = 0; code < 256; ++code) {
        if (cellHolds(machine, row, column, static_cast<std::uint8_t>(code), colour)) {
            return static_cast<char>(code);
        }
    }
    return '\0';
}

// The characters of `count` cells from (row, column) on along the row.
inline std::string screenText(const Machine& machine, int row, int column, int count,
                              std::uint8_t colour) {
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += cellCharacter(machine, row, column + index, colour);
    }
    return text;
}

}  // namespace pinwheel::testing
