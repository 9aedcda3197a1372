// startup-screen DATADIR OUT.png [--seed N] [--emptied ROWS] [--star STAGE]
//
// The game's screen as the first turn leaves it, composed from the data files by the game's own
// operations: the backdrop from cards 1..5 in palette.pal, a 5 × 5 block of random tiles in
// cells (2..6, 6..10), the cursor's outlines in random colours at its start (9, 6), the status
// line with score 0 and level 0, and the full time bar. Written as a PNG shaped like the 4:3
// screen (each pixel five wide and six high).
//
//   --seed N        the random numbers' seed (default 1)
//   --emptied ROWS  the time bar emptied from the top by ROWS progress lines, as a turn does
//   --star STAGE    the star of that chain stage put over the block, as a column flight does

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "data_viewing.h"
#include "game.h"

namespace pinwheel::viewing {

namespace {

struct Options {
    std::string folder;
    std::string out;
    double seed = 1;
    int emptiedRows = 0;
    int starStage = 0;
};

// The star of `stage` put over the block where a column flight passes.
void putStar(Machine& machine, game::GameState& state, int stage) {
    machine.loadPicture("star" + std::to_string(stage) + ".spr", state.starPicture, 0);
    machine.loadPicture("star" + std::to_string(stage) + ".spm", state.starMask, 0);
    const Point at{game::cellPixels * 4, 105};
    machine.putBlock(at, state.starMask, 0, PutAction::AND);
    machine.putBlock(at, state.starPicture, 0, PutAction::OR);
}

// The game's own steps: the backdrop and its capture, the tiles, a deal, the cursor, the time
// bar emptied by a line a pass, the status line.
void composeScreen(Machine& machine, game::Game& game, const Options& options) {
    machine.setScreenMode(13);
    machine.loadPalette("palette.pal");
    game.showBackdrop();
    game.captureBackdrop();
    game.loadTilePictures();
    machine.seedRandom(options.seed);
    game.dealBlock();
    game.drawCursor();
    game.drawFullTimeBar();
    game.state.turnLength = 10;  // the progress line moves one row a pass, from row 1
    game.state.turnClock = 0;
    for (int row = 1; row <= options.emptiedRows; ++row) {
        game.advanceTurnClock();
    }
    game.updateStatus(0);
    if (options.starStage > 0) {
        putStar(machine, game.state, options.starStage);
    }
}

Options parse(int argc, char** argv) {
    if (argc < 3) {
        throw std::invalid_argument("too few arguments");
    }
    Options options{argv[1], argv[2]};
    for (int index = 3; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        const std::string value = argv[index + 1];
        if (option == "--seed") {
            options.seed = std::stod(value);
        } else if (option == "--emptied") {
            options.emptiedRows = std::stoi(value);
        } else if (option == "--star") {
            options.starStage = std::stoi(value);
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (argc % 2 == 0) {
        throw std::invalid_argument("an option without its value");
    }
    return options;
}

}  // namespace

}  // namespace pinwheel::viewing

int main(int argc, char** argv) {
    using namespace pinwheel::viewing;
    try {
        Options options = parse(argc, argv);
        // The game reads its files from the current directory: the data folder's.
        options.out = std::filesystem::absolute(options.out).string();
        std::filesystem::current_path(options.folder);
        pinwheel::Platform platform;
        pinwheel::Machine machine{platform};
        auto game = std::make_unique<pinwheel::game::Game>(machine);
        composeScreen(machine, *game, options);
        if (!writeScreenPng(options.out, machine)) {
            std::cerr << "startup-screen: cannot write " << options.out << '\n';
            return 1;
        }
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << "startup-screen: " << error.what()
                  << "\nusage: startup-screen DATADIR OUT.png [--seed N] [--emptied ROWS] "
                     "[--star STAGE]\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "startup-screen: " << error.what() << '\n';
        return 1;
    }
}
