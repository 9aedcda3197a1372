#pragma once

// Writing picture files, for the tools that make the data files: the marker byte 0xFD, segment
// and offset words of 0, the length of the data, and the data, one image block of
// 4 + width × height bytes. Also the building of a block in a block array from its pixels.
//
// These are tools' functions, not the machine's: they allocate, and they throw
// std::invalid_argument for a block that cannot be written and std::runtime_error when the file
// cannot be written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace pinwheel {

inline constexpr std::uint8_t pictureMarker = 0xFD;

// The pixels of a picture, one palette index each, the top row first, each row left to right.
// Width 1..320, height 1..200, and width × height pixels.
struct PicturePixels {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
};

// The bytes of the image block of `picture`: the width in bits, the height, the pixels.
std::vector<std::uint8_t> blockBytes(const PicturePixels& picture);

// Builds the image block of `picture` in `array` from `startWord`, which must have room for it.
void buildBlock(std::span<std::uint16_t> array, std::size_t startWord,
                const PicturePixels& picture);

// The whole content of a picture file holding the image block of `picture`.
std::vector<std::uint8_t> pictureFileBytes(const PicturePixels& picture);
// Likewise for the block that starts at `startWord` of a block array.
std::vector<std::uint8_t> pictureFileBytes(std::span<const std::uint16_t> array,
                                           std::size_t startWord);

// Writes (creates or replaces) a picture file.
void writePictureFile(const std::filesystem::path& path, const PicturePixels& picture);
void writePictureFile(const std::filesystem::path& path, std::span<const std::uint16_t> array,
                      std::size_t startWord);

}  // namespace pinwheel
