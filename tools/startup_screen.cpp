// startup-screen DATADIR OUT.png [--seed N] [--emptied ROWS] [--star STAGE]
//
// The game's screen as the first turn leaves it, composed from the data files with the services
// the game uses: the backdrop from cards 1..5 in palette.pal, a 5 × 5 block of random tiles in
// cells (2..6, 6..10), the cursor's outlines in random colours at its start (9, 6), the status
// line with score 0 and level 0, and the full time bar. Written as a PNG shaped like the 4:3
// screen (each pixel five wide and six high).
//
//   --seed N        the random numbers' seed (default 1)
//   --emptied ROWS  the time bar emptied from the top by ROWS progress lines, as a turn does
//   --star STAGE    the star of that chain stage put over the block, as a column flight does

#include <iostream>
#include <string>
#include <vector>

#include "data_viewing.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::viewing {

namespace {

constexpr std::size_t cardRoomWords = 6402;
constexpr std::size_t tileSlotWords = 156;
constexpr std::size_t starRoomWords = 801;
constexpr int tileKinds = 4;
constexpr int cellPixels = 16;
constexpr int cursorX = 9;
constexpr int cursorY = 6;

struct Options {
    std::string folder;
    std::string out;
    double seed = 1;
    int emptiedRows = 0;
    int starStage = 0;
};

void showBackdrop(Machine& machine, const std::string& folder) {
    std::vector<std::uint16_t> pictureBuffer(cardRoomWords);
    for (int card = 1; card <= 5; ++card) {
        machine.loadPicture(inFolder(folder, "card" + std::to_string(card) + ".spr"), pictureBuffer,
                            0);
        machine.putBlock({0, 40 * (card - 1)}, pictureBuffer, 0, PutAction::COPY);
    }
}

void dealBlock(Machine& machine, const std::string& folder) {
    std::vector<std::uint16_t> tilePicture(tileKinds * tileSlotWords);
    for (int kind = 1; kind <= tileKinds; ++kind) {
        machine.loadPicture(inFolder(folder, "tile" + std::to_string(kind) + ".spr"), tilePicture,
                            (kind - 1) * tileSlotWords);
    }
    for (int y = 6; y <= 10; ++y) {
        for (int x = 2; x <= 6; ++x) {
            const int kind = static_cast<int>(machine.nextRandom() * tileKinds) + 1;
            machine.putBlock({cellPixels * x, cellPixels * y}, tilePicture,
                             (kind - 1) * tileSlotWords, PutAction::COPY);
        }
    }
}

void drawCursor(Machine& machine) {
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const int x = cellPixels * (cursorX + dx);
        const int y = cellPixels * (cursorY + dy);
        const int colour = static_cast<int>(machine.nextRandom() * 255) + 1;
        machine.drawBox({x, y}, {x + cellPixels - 1, y + cellPixels - 1}, colour);
    }
}

void drawStatusLine(Machine& machine) {
    machine.setTextColour(255);
    machine.setCursor(2, 31);
    machine.printFormatted("###### ##", {0, 0}, LineEnd::Yes);
    machine.setTextColour(216);
    machine.setCursor(2, 37);
    machine.printText(machine.charText(3), LineEnd::Yes);
}

void drawTimeBar(Machine& machine, int emptiedRows) {
    machine.fillBox({2, 2}, {6, 100}, 114);
    for (int y = 1; y <= emptiedRows; ++y) {
        machine.drawLine({2, y}, {6, y}, 7);
    }
}

void putStar(Machine& machine, const std::string& folder, int stage) {
    std::vector<std::uint16_t> star(starRoomWords);
    std::vector<std::uint16_t> mask(starRoomWords);
    machine.loadPicture(inFolder(folder, "star" + std::to_string(stage) + ".spr"), star, 0);
    machine.loadPicture(inFolder(folder, "star" + std::to_string(stage) + ".spm"), mask, 0);
    const Point at{cellPixels * 4, 105};
    machine.putBlock(at, mask, 0, PutAction::AND);
    machine.putBlock(at, star, 0, PutAction::OR);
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
        const Options options = parse(argc, argv);
        pinwheel::Platform platform;
        pinwheel::Machine machine{platform};
        machine.setScreenMode(13);
        machine.loadPalette(inFolder(options.folder, "palette.pal"));
        machine.seedRandom(options.seed);
        showBackdrop(machine, options.folder);
        dealBlock(machine, options.folder);
        drawCursor(machine);
        drawTimeBar(machine, options.emptiedRows);
        drawStatusLine(machine);
        if (options.starStage > 0) {
            putStar(machine, options.folder, options.starStage);
        }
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
