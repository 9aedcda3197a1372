// glyph-sheet OUT.png
//
// Draws all 256 code page 437 glyphs as a 16 × 16 grid, light on dark, the code's high hex digit
// at the left of each row and its low digit above each column, to check the character set by eye.

#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "png_writer.h"
#include "text/glyphs.h"

namespace pinwheel {

namespace {

constexpr int glyphPixels = 8;
constexpr int gridCells = 16;
constexpr int gridLinePixels = 1;
constexpr int cellPitchPixels = glyphPixels + gridLinePixels;
constexpr int labelGapPixels = 2;
// The grid starts past the labels: one glyph for the digit and a small gap.
constexpr int gridOriginPixels = glyphPixels + labelGapPixels;
// 10 + 16 × 9 + 1 = 155: sixteen cells need seventeen lines, and the last term is the closing one.
constexpr int sheetPixels = gridOriginPixels + gridCells * cellPitchPixels + gridLinePixels;
constexpr int sheetScale = 3;

// Palette indices of the sheet.
constexpr std::uint8_t backgroundColour = 0;
constexpr std::uint8_t glyphColour = 1;
constexpr std::uint8_t gridLineColour = 2;
constexpr std::uint8_t labelColour = 3;

// 6-bit components, as the display adapter's palette holds them.
std::array<std::uint8_t, 768> sheetPalette() {
    std::array<std::uint8_t, 768> palette{};
    const auto set = [&palette](std::uint8_t colour, std::uint8_t red, std::uint8_t green,
                                std::uint8_t blue) {
        palette[colour * 3] = red;
        palette[colour * 3 + 1] = green;
        palette[colour * 3 + 2] = blue;
    };
    set(backgroundColour, 2, 2, 6);
    set(glyphColour, 60, 60, 56);
    set(gridLineColour, 14, 14, 22);
    set(labelColour, 56, 44, 12);
    return palette;
}

// A square canvas of palette indices, rows from the top. Nothing here clips, so callers must keep
// every glyph and line within the 155 × 155 pixels.
class Sheet {
  public:
    Sheet() : pixels_(sheetPixels * sheetPixels, backgroundColour) {}

    void drawGrid() {
        for (int line = 0; line <= gridCells; ++line) {
            const int at = gridOriginPixels + line * cellPitchPixels;
            // Lines start at the grid's origin, not at 0, which leaves the label strips at the top
            // and left free of them.
            for (int along = gridOriginPixels; along < sheetPixels; ++along) {
                pixel(at, along) = gridLineColour;
                pixel(along, at) = gridLineColour;
            }
        }
    }

    void drawGlyph(std::uint8_t code, int left, int top, std::uint8_t colour) {
        const GlyphRows& rows = glyph(code);
        for (int row = 0; row < glyphPixels; ++row) {
            for (int column = 0; column < glyphPixels; ++column) {
                // The high bit is the leftmost pixel: a row of 0x81 sets columns 0 and 7. Clear
                // bits leave the canvas as it was.
                if ((rows[row] & (0x80 >> column)) != 0) {
                    pixel(left + column, top + row) = colour;
                }
            }
        }
    }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  private:
    std::uint8_t& pixel(int x, int y) { return pixels_[y * sheetPixels + x]; }

    std::vector<std::uint8_t> pixels_;
};

// The character code of one digit, for drawGlyph; `value` must be 0 to 15.
std::uint8_t hexDigit(int value) {
    return static_cast<std::uint8_t>("0123456789ABCDEF"[value]);
}

// The first glyph pixel of a column or row, just past its grid line: cell 0 starts at 11 and cell
// 15 at 146, whose glyph ends at 153, beside the closing line at 154.
int cellStart(int cell) {
    return gridOriginPixels + gridLinePixels + cell * cellPitchPixels;
}

Sheet drawSheet() {
    Sheet sheet;
    sheet.drawGrid();
    for (int cell = 0; cell < gridCells; ++cell) {
        sheet.drawGlyph(hexDigit(cell), cellStart(cell), 0, labelColour);
        sheet.drawGlyph(hexDigit(cell), 0, cellStart(cell), labelColour);
    }
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        // The low digit picks the column and the high digit the row: code 0x41 goes to column 1,
        // row 4, at (20, 47).
        sheet.drawGlyph(static_cast<std::uint8_t>(code), cellStart(code % gridCells),
                        cellStart(code / gridCells), glyphColour);
    }
    return sheet;
}

int run(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::cerr << "usage: glyph-sheet OUT.png\n";
        return 2;
    }
    const std::string path = arguments[1];
    const std::array<std::uint8_t, 768> palette = sheetPalette();
    // The temporary sheet lives until the whole call is over, so the reference from pixels() stays
    // valid while the PNG is written.
    if (!writeIndexedPng(path, sheetPixels, sheetPixels, drawSheet().pixels(), palette,
                         sheetScale)) {
        std::cerr << "glyph-sheet: cannot write " << path << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace pinwheel

int main(int argumentCount, char** arguments) {
    return pinwheel::run(argumentCount, arguments);
}
