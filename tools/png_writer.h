#pragma once

// Writes an image of palette indices as an RGB PNG file, for the tools that save pictures of the
// screen (the data generator, the headless runner, the glyph sheet), and an image of full colours
// with transparency as an RGBA PNG file (the desktop icons).

#include <cstdint>
#include <span>
#include <string>

namespace pinwheel {

// `pixels` holds `width` × `height` palette indices, rows from the top; `palette6bit` holds 256
// colours as red, green, blue components 0..63, widened to 8 bits as (c * 255 + 31) / 63. Each
// pixel becomes a `scale` × `scale` square. False, and no file, if the arguments do not fit
// (sizes, a component above 63, a scale below 1) or the file cannot be written.
bool writeIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> pixels,
                     std::span<const std::uint8_t, 768> palette6bit, int scale = 1);

// `rgba` holds `width` × `height` pixels of red, green, blue and alpha, 8 bits each, rows from the
// top; alpha is straight (the colour is not multiplied by it). False, and no file, if the sizes
// do not fit or the file cannot be written.
bool writeRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> rgba);

}  // namespace pinwheel
