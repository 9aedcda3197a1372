// make-data DIR
//
// Writes every data file of the game into DIR: the two palettes, the backdrop and title cards,
// the tiles, the stars with their masks, the rank pictures and the first high-score table. The
// pictures are drawn on a headless machine with the services' own drawing, captured into block
// arrays of the sizes the programs load them into, and written as picture files; the palettes and
// the table are written as record files. The output is the same on every run.

#include <filesystem>
#include <iostream>

#include "backdrop.h"
#include "high_scores.h"
#include "machine/machine.h"
#include "palettes.h"
#include "platform/headless/headless_platform.h"
#include "rank_pictures.h"
#include "stars.h"
#include "tiles.h"
#include "title_picture.h"

namespace pinwheel::data {

namespace {

void makeData(Machine& machine) {
    machine.setScreenMode(13);
    const Palette game = gamePalette();
    setPalette(machine, game);
    writePaletteFile(machine, "palette.pal", game);
    makeBackdrop(machine);
    makeTiles(machine);
    makeStars(machine);
    makeRankPictures(machine);
    makeHighScores(machine);

    const Palette title = titlePalette();
    setPalette(machine, title);
    writePaletteFile(machine, "palette2.pal", title);
    makeTitlePicture(machine);
}

}  // namespace

}  // namespace pinwheel::data

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-data DIR\n";
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        std::filesystem::current_path(argv[1]);
        pinwheel::Platform platform;
        pinwheel::Machine machine{platform};
        pinwheel::data::makeData(machine);
        return machine.finish(pinwheel::Machine::EndKind::Orderly);
    } catch (const pinwheel::FatalError& error) {
        std::cerr << "make-data: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "make-data: " << error.what() << '\n';
    }
    return 1;
}
