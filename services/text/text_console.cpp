/*
 * Keeps a grid of coloured character cells, which write fills at the cursor and render turns into
 * palette pixels. The cursor row stays inside the grid, but the column may rest at 80, one past
 * the last cell, until more text or a line end moves it.
 */
#include "text/text_console.h"

#include <algorithm>

#include "text/glyphs.h"

namespace pinwheel {

void TextConsole::clear() {
    cells_ = {};
    row_ = 0;
    column_ = 0;
    empty_ = true;
}

void TextConsole::write(std::string_view text, int colour) {
    for (const char character : text) {
        const auto code = static_cast<std::uint8_t>(character);
        if (code == '\r' || code == '\n') {
            newLine();
            continue;
        }
        // Wrapping waits for the next character, so 80 characters on the bottom row do not scroll
        // it yet.
        if (column_ == columns) {
            newLine();
        }
        cells_[row_][column_] = {code, static_cast<std::uint8_t>(colour & 0x0F)};
        ++column_;
        empty_ = false;
    }
}

void TextConsole::newLine() {
    column_ = 0;
    if (row_ + 1 < rows) {
        ++row_;
        return;
    }
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back() = {};
}

std::string_view TextConsole::rowText(int row, std::array<char, columns>& buffer) const {
    int length = 0;
    for (int column = 0; column < columns; ++column) {
        buffer[column] = static_cast<char>(cells_[row][column].character);
        if (buffer[column] != ' ') {
            length = column + 1;
        }
    }
    // The view points into the caller's buffer and is valid only while that lives unchanged.
    return {buffer.data(), static_cast<std::size_t>(length)};
}

void TextConsole::render(std::array<std::uint8_t, pixelWidth * pixelHeight>& pixels) const {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Cell& cell = cells_[row][column];
            const GlyphRows& rowsOfGlyph = glyph(cell.character);
            for (int line = 0; line < 8; ++line) {
                expandGlyphLine(rowsOfGlyph[line], cell.colour,
                                &pixels[(8 * row + line) * pixelWidth + 8 * column]);
            }
        }
    }
}

}  // namespace pinwheel
