#pragma once

// Palette indices to the window's pixels: the 6-bit palette widened to 8 bits per component once
// per palette change, then one table lookup per pixel into a 32-bit pixel (ARGB unless the
// window's surface lays its bytes out otherwise).

#include <array>
#include <cstdint>
#include <span>

namespace pinwheel {

using PaletteTable = std::array<std::uint32_t, 256>;

// 0..63 to 0..255 with 63 giving 255; only the low 6 bits of `sixBit` count.
constexpr std::uint8_t eightBitComponent(std::uint8_t sixBit) {
    const unsigned component = sixBit & 63u;
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

// Where each 8-bit component sits in a 32-bit pixel, and the bits that make it opaque (none for
// a format without alpha). The default is ARGB8888.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    std::uint32_t opaque = 0xFF000000u;
};

// An opaque pixel for each of the 256 entries of a palette of red, green, blue triples.
void buildPaletteTable(std::span<const std::uint8_t, 768> palette, PaletteTable& table,
                       const PixelLayout& layout = {});

// Converts `width` × `height` indices, row after row, into `out`, whose rows are `outPitchPixels`
// apart.
void convertFrame(std::span<const std::uint8_t> pixels, int width, int height,
                  const PaletteTable& table, std::uint32_t* out, int outPitchPixels);

}  // namespace pinwheel
