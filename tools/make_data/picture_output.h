#pragma once

// Writing what the generator has drawn: a rectangle of the screen is captured into a block array
// of the size the game loads it into, and written as a picture file from there.

#include <cstddef>
#include <string>
#include <string_view>

#include "machine/machine.h"

namespace pinwheel::data {

// The rooms of the programs' block arrays, in 16-bit words.
inline constexpr std::size_t cardRoomWords = 6402;
inline constexpr std::size_t tileSlotWords = 156;
inline constexpr std::size_t starRoomWords = 801;

// A full-screen picture travels as five cards, strips of 320 × 40 from the top.
inline constexpr int cardWidth = surfaceWidth;
inline constexpr int cardHeight = 40;
inline constexpr int cardsPerScreen = 5;

// Writes the whole screen as the cards numbered firstCard .. firstCard + 4.
void writeScreenAsCards(Machine& machine, int firstCard);

// A name of the numbered files: stem, number, extension ("star" 3 ".spm" gives "star3.spm").
std::string numberedName(std::string_view stem, int number, std::string_view extension);

// Captures the width × height pixels from (left, top) into a block array of `roomWords` words and
// writes the block as a picture file.
void writeScreenPicture(Machine& machine, int left, int top, int width, int height,
                        std::size_t roomWords, const std::string& fileName);

}  // namespace pinwheel::data
