#pragma once

// What text stands where on the graphics screen: the code of the character printed last into
// each cell of the 40 × 25 grid (a blank where none stands), and which rows changed since the
// platform was last told of them. The machine tells the platform the changed rows with the frame
// that shows them, so that a screen reader can say what the programs print (the web page).
//
// Only printing puts text there; clearing the screen, clearing the text area, its scroll and a
// change of display mode take it away. A picture or a drawing put over text is not followed: the
// programs draw nothing where they print.

#include <array>
#include <cstdint>

namespace pinwheel {

class TextOnScreen {
  public:
    static constexpr int columns = 40;
    static constexpr int rows = 25;
    static constexpr std::uint8_t blank = ' ';
    using Row = std::array<std::uint8_t, columns>;

    // Rows and columns count from 1.
    void put(int row, int column, std::uint8_t code) {
        std::uint8_t& cell = cells_[row - 1][column - 1];
        if (cell != code) {
            cell = code;
            markChanged(row);
        }
    }
    // Rows first..last become blank.
    void clearRows(int first, int last) {
        for (int row = first; row <= last; ++row) {
            setRow(row, blankRow());
        }
    }
    void clear() { clearRows(1, rows); }
    // Rows 2..bottomRow move up one row (row 1 is lost) and bottomRow becomes blank, as the
    // text area scrolls.
    void scrollUp(int bottomRow) {
        for (int row = 1; row < bottomRow; ++row) {
            setRow(row, cells_[row]);
        }
        setRow(bottomRow, blankRow());
    }

    const Row& row(int row) const { return cells_[row - 1]; }
    bool changed(int row) const { return (changedRows_ & rowBit(row)) != 0; }

    // Hands each row changed since the last call to `tell(row, codes)`, the top row first, and
    // forgets the changes.
    template <typename Tell>
    void tellChanges(Tell&& tell) {
        for (int row = 1; changedRows_ != 0 && row <= rows; ++row) {
            if (changed(row)) {
                changedRows_ &= ~rowBit(row);
                tell(row, cells_[row - 1]);
            }
        }
    }

  private:
    static constexpr std::uint32_t rowBit(int row) { return std::uint32_t{1} << (row - 1); }
    static constexpr Row blankRow() {
        Row row{};
        row.fill(blank);
        return row;
    }
    void markChanged(int row) { changedRows_ |= rowBit(row); }
    void setRow(int row, const Row& codes) {
        if (cells_[row - 1] != codes) {
            cells_[row - 1] = codes;
            markChanged(row);
        }
    }

    std::array<Row, rows> cells_ = [] {
        std::array<Row, rows> cells{};
        cells.fill(blankRow());
        return cells;
    }();
    std::uint32_t changedRows_ = 0;
};

}  // namespace pinwheel
