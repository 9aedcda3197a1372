#pragma once

// Palette indices to the window's pixels: the 6-bit palette widened to 8 bits per component once
// per palette change, then one table lookup per pixel into 32-bit ARGB.

#include <array>
#include <cstdint>
#include <span>

namespace pinwheel::sdl {

using PaletteTable = std::array<std::uint32_t, 256>;

// 0..63 to 0..255 with 63 giving 255; only the low 6 bits of `sixBit` count.
constexpr std::uint8_t eightBitComponent(std::uint8_t sixBit) {
    const unsigned component = sixBit & 63u;
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

// Opaque ARGB8888 for each of the 256 entries of a palette of red, green, blue triples.
void buildPaletteTable(std::span<const std::uint8_t, 768> palette, PaletteTable& table);

// Converts `width` × `height` indices, row after row, into `out`, whose rows are `outPitchPixels`
// apart.
void convertFrame(std::span<const std::uint8_t> pixels, int width, int height,
                  const PaletteTable& table, std::uint32_t* out, int outPitchPixels);

}  // namespace pinwheel::sdl
