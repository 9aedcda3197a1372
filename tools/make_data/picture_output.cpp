/*
 * Saves what is already drawn on the screen: each rectangle passes through a temporary block array
 * into its own picture file.
 */
#include "picture_output.h"

#include <cstdint>
#include <vector>

#include "screen/picture_writer.h"

namespace pinwheel::data {

std::string numberedName(std::string_view stem, int number, std::string_view extension) {
    std::string name(stem);
    name += std::to_string(number);
    name += extension;
    return name;
}

void writeScreenPicture(Machine& machine, int left, int top, int width, int height,
                        std::size_t roomWords, const std::string& fileName) {
    std::vector<std::uint16_t> blockArray(roomWords);
    // Both corners are inclusive, hence the - 1: top 40 and height 40 capture rows 40 to 79.
    machine.captureBlock({left, top}, {left + width - 1, top + height - 1}, blockArray, 0);
    writePictureFile(fileName, blockArray, 0);
}

// With firstCard 6, strip 2 saves rows 80 to 119 as "card8.spr".
void writeScreenAsCards(Machine& machine, int firstCard) {
    for (int strip = 0; strip < cardsPerScreen; ++strip) {
        writeScreenPicture(machine, 0, cardHeight * strip, cardWidth, cardHeight, cardRoomWords,
                           numberedName("card", firstCard + strip, ".spr"));
    }
}

}  // namespace pinwheel::data
