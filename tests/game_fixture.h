#pragma once

// A game on a fresh headless machine, in a scratch directory holding a copy of the data files,
// with helpers to lay out a tile block and to look at cells on the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "game.h"
#include "machine_fixture.h"
#include "platform/key_codes.h"
#include "scratch_directory.h"

namespace pinwheel::testing {

inline const std::filesystem::path gameDataDirectory{PINWHEEL_DATA_DIR};

inline void copyGameData(const std::filesystem::path& into) {
    for (const auto& entry : std::filesystem::directory_iterator(gameDataDirectory)) {
        std::filesystem::copy_file(entry.path(), into / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

class GameTest : public MachineTest {
  protected:
    ScratchDirectory scratch;
    std::unique_ptr<game::Game> owned = makeGame();
    game::Game& game = *owned;
    game::GameState& state = game.state;

    std::unique_ptr<game::Game> makeGame() {
        copyGameData(scratch.path());
        return std::make_unique<game::Game>(machine);
    }

    // The screen and tables as the start-up leaves them, without the calibration and the logo:
    // the key texts, mode 13 in the game's palette, the backdrop captured, the tiles loaded, the
    // chain bonuses, and turns of `turnLength`.
    void prepareScreen(float turnLength = 100) {
        state.keyUp = {'\0', static_cast<char>(keys::scan::up)};
        state.keyDown = {'\0', static_cast<char>(keys::scan::down)};
        state.keyLeft = {'\0', static_cast<char>(keys::scan::left)};
        state.keyRight = {'\0', static_cast<char>(keys::scan::right)};
        state.chainBonus = {0, 200, 600, 1600, 2400, 4800};
        state.turnLength = turnLength;
        machine.setScreenMode(13);
        machine.loadPalette("palette.pal");
        game.showBackdrop();
        game.captureBackdrop();
        game.loadTilePictures();
    }

    // Lays a block on the bottom-left corner: `rows` from the top down to row 10, each a string
    // of tile kinds from column 2 on ('0' for an empty cell); then draws the playfield.
    void layBlock(const std::vector<std::string_view>& rows) {
        int y = game::lastRow - static_cast<int>(rows.size()) + 1;
        for (const std::string_view row : rows) {
            for (std::size_t index = 0; index < row.size(); ++index) {
                state.board(game::firstColumn + static_cast<int>(index), y) =
                    static_cast<float>(row[index] - '0');
            }
            ++y;
        }
        drawPlayfield();
    }

    void drawPlayfield() {
        for (int y = game::firstRow; y <= game::lastRow; ++y) {
            for (int x = game::firstColumn; x <= game::lastColumn; ++x) {
                game.drawCell(x, y);
            }
        }
    }

    // Whether the 16 × 16 square at the cell's corner holds exactly the pixels of `block` (the
    // picture in `array` at `startWord`, a 16 × 16 image block).
    bool cellShowsBlock(int x, int y, std::span<const std::uint16_t> array,
                        std::size_t startWord) const {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(array.data() + startWord);
        for (int row = 0; row < game::cellPixels; ++row) {
            for (int column = 0; column < game::cellPixels; ++column) {
                if (machine.pixel(game::cellPixels * x + column, game::cellPixels * y + row) !=
                    bytes[4 + column + game::cellPixels * row]) {
                    return false;
                }
            }
        }
        return true;
    }

    bool cellShowsTile(int x, int y, int kind) const {
        return cellShowsBlock(x, y, state.tilePicture,
                              static_cast<std::size_t>(kind - 1) * game::cellBlockWords);
    }

    bool cellShowsBackdrop(int x, int y) const {
        return cellShowsBlock(
            x, y, state.cellBackdrop,
            static_cast<std::size_t>((x - 2) + 10 * (y - 1)) * game::cellBlockWords);
    }

    // Whether the cell shows what the board says it holds.
    bool cellShowsBoard(int x, int y) const {
        const float content = state.board(x, y);
        return content == 0 ? cellShowsBackdrop(x, y)
                            : cellShowsTile(x, y, static_cast<int>(content));
    }

    // Presses the keys now and lets them reach the key buffer, where the next polls find them.
    void pressKeys(std::initializer_list<KeyPress> keys) {
        for (const KeyPress key : keys) {
            headless::scriptKey(platform, machine.emulatedTime(), key);
        }
        machine.waitKeyOrTime(1);  // ends as the first of them goes down, reading them all
    }
};

}  // namespace pinwheel::testing
