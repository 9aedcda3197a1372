#pragma once

// The layout of an image block inside a block array of 16-bit words: the row width in bits
// (8 × the width in pixels) and the height as little-endian words, then one byte per pixel, the
// top row first, each row from left to right.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "screen/surface.h"

namespace pinwheel {

// Block arrays are read and written as the bytes of their words, in memory order, which is the
// block's byte order on a little-endian host.
static_assert(std::endian::native == std::endian::little,
              "block arrays hold their words least significant byte first");
static_assert(std::is_same_v<std::uint8_t, unsigned char>,
              "a block array's bytes are read through unsigned char");

inline constexpr std::size_t blockHeaderBytes = 4;
inline constexpr int bitsPerPixel = 8;
inline constexpr int largestBlockWidth = surfaceWidth;
inline constexpr int largestBlockHeight = surfaceHeight;

// The bytes a block of width × height pixels takes, header included.
constexpr std::size_t blockByteCount(int width, int height) {
    return blockHeaderBytes + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The room a block starting at `startWord` may use: from that word to the end of the array.
inline std::span<std::uint8_t> blockRoom(std::span<std::uint16_t> array, std::size_t startWord) {
    if (startWord >= array.size()) {
        return {};
    }
    const std::span<std::uint16_t> words = array.subspan(startWord);
    return {reinterpret_cast<std::uint8_t*>(words.data()), words.size_bytes()};
}

inline std::span<const std::uint8_t> blockRoom(std::span<const std::uint16_t> array,
                                               std::size_t startWord) {
    if (startWord >= array.size()) {
        return {};
    }
    const std::span<const std::uint16_t> words = array.subspan(startWord);
    return {reinterpret_cast<const std::uint8_t*>(words.data()), words.size_bytes()};
}

inline std::uint16_t readBlockWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline void writeBlockWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

struct BlockShape {
    int width = 0;
    int height = 0;
};

// The shape of the block at the start of `room`, if its header describes one that is sound (a
// whole number of bytes per row, at least one pixel) and whose pixels lie within the room.
inline std::optional<BlockShape> blockShapeIn(std::span<const std::uint8_t> room) {
    if (room.size() < blockHeaderBytes) {
        return std::nullopt;
    }
    const int widthBits = readBlockWord(room, 0);
    const int height = readBlockWord(room, 2);
    if (widthBits == 0 || widthBits % bitsPerPixel != 0 || height == 0) {
        return std::nullopt;
    }
    const int width = widthBits / bitsPerPixel;
    if (blockByteCount(width, height) > room.size()) {
        return std::nullopt;
    }
    return BlockShape{width, height};
}

// Writes the header of a width × height block at the start of `room` (which has space for it).
inline void writeBlockHeader(std::span<std::uint8_t> room, int width, int height) {
    writeBlockWord(room, 0, static_cast<std::uint16_t>(bitsPerPixel * width));
    writeBlockWord(room, 2, static_cast<std::uint16_t>(height));
}

}  // namespace pinwheel
