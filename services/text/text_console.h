#pragma once

// The text console of display mode 0: 80 × 25 character cells with a colour each, shown in the
// window (as 8 × 8 glyphs on 640 × 200 pixels) and echoed to the terminal by the platform.

#include <array>
#include <cstdint>
#include <string_view>

namespace pinwheel {

class TextConsole {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;
    static constexpr int pixelWidth = 8 * columns;
    static constexpr int pixelHeight = 8 * rows;

    void clear();
    // Writes the characters at the console's position; CR and LF end the line, the bottom line
    // scrolls the console up.
    void write(std::string_view text, int colour);

    bool empty() const { return empty_; }
    std::uint8_t characterAt(int row, int column) const { return cells_[row][column].character; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    // The text of one row without its trailing blanks.
    std::string_view rowText(int row, std::array<char, columns>& buffer) const;

    // Draws the console as palette indices 0..15 into `pixels` (pixelWidth × pixelHeight).
    void render(std::array<std::uint8_t, pixelWidth * pixelHeight>& pixels) const;

  private:
    struct Cell {
        std::uint8_t character = ' ';
        std::uint8_t colour = 7;
    };
    void newLine();

    std::array<std::array<Cell, columns>, rows> cells_{};
    int row_ = 0;
    int column_ = 0;
    bool empty_ = true;
};

}  // namespace pinwheel
