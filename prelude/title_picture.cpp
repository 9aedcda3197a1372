/*
 * Stacks the card pictures down the screen through one reused buffer, then polls the keyboard
 * until a space arrives.
 */
#include "title_picture.h"

#include <array>
#include <cstdint>
#include <string>

namespace pinwheel::prelude {

namespace {

constexpr int firstCard = 6;
constexpr int lastCard = 10;
constexpr int cardHeight = 40;
// One 320 × 40 card with its 4-byte header, in 16-bit words.
constexpr std::size_t pictureBufferWords = 6'402;

void waitForSpaceBar(Machine& machine) {
    // An empty string, when no key is waiting, also keeps the loop polling.
    while (machine.pollKey() != " ") {
    }
}

}  // namespace

void showTitlePicture(Machine& machine) {
    machine.clearScreen();
    machine.loadPalette("palette2.pal");
    std::array<std::uint16_t, pictureBufferWords> pictureBuffer{};
    for (int n = firstCard; n <= lastCard; ++n) {
        machine.loadPicture("card" + std::to_string(n) + ".spr", pictureBuffer, 0);
        // Card 6 goes to y = 0, card 7 to 40 and card 10 to 160, its last row being 199.
        machine.putBlock({0, cardHeight * (n - firstCard)}, pictureBuffer, 0, PutAction::COPY);
    }
    waitForSpaceBar(machine);
}

}  // namespace pinwheel::prelude
