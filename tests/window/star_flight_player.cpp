// Plays one star flight on the real SDL platform, with whatever audio driver the environment
// names: a block of three rows whose bottom row is of one kind is resolved, so one row is
// removed with its flight of 22 tones, and nothing else is (the two rows left have no column or
// row of one kind). A second later the program ends, the last tone long over.
//
// star_flight_player DATA_DIR

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "game.h"
#include "machine/machine.h"
#include "machine/program_entry.h"
#include "platform/key_codes.h"

namespace {

constexpr std::string_view blockRows[] = {"2342", "3423", "1111"};

void layBlock(pinwheel::game::Game& game) {
    int y = pinwheel::game::lastRow - static_cast<int>(std::size(blockRows)) + 1;
    for (const std::string_view row : blockRows) {
        for (std::size_t index = 0; index < row.size(); ++index) {
            game.state.board(pinwheel::game::firstColumn + static_cast<int>(index), y) =
                static_cast<float>(row[index] - '0');
        }
        ++y;
    }
    for (int y = pinwheel::game::firstRow; y <= pinwheel::game::lastRow; ++y) {
        for (int x = pinwheel::game::firstColumn; x <= pinwheel::game::lastColumn; ++x) {
            game.drawCell(x, y);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: star_flight_player DATA_DIR\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    pinwheel::Platform platform;
    pinwheel::Machine machine(platform);
    pinwheel::game::Game game(machine);
    return pinwheel::runProgram(machine, [&] {
        namespace scan = pinwheel::keys::scan;
        game.state.keyUp = {'\0', static_cast<char>(scan::up)};
        game.state.keyDown = {'\0', static_cast<char>(scan::down)};
        game.state.keyLeft = {'\0', static_cast<char>(scan::left)};
        game.state.keyRight = {'\0', static_cast<char>(scan::right)};
        game.state.chainBonus = {0, 200, 600, 1600, 2400, 4800};
        machine.setScreenMode(13);
        machine.loadPalette("palette.pal");
        game.showBackdrop();
        game.captureBackdrop();
        game.loadTilePictures();
        layBlock(game);
        game.resolveTurn();
        machine.waitKeyOrTime(1);
    });
}
