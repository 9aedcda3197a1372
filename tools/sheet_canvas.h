#pragma once

// A canvas of true colours for the contact sheet, on which pictures of different palettes stand
// side by side, written as a PNG of at most 256 colours: exactly, when the sheet holds no more;
// otherwise the rarest colours give way to their nearest neighbours first.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data_viewing.h"
#include "screen/surface.h"

namespace pinwheel::viewing {

// Red, green, blue, 0..63 each, as the palette holds them.
using Colour6 = std::array<std::uint8_t, 3>;

Colour6 paletteColour(const Palette& palette, std::uint8_t index);

class SheetCanvas {
  public:
    SheetCanvas(int width, int height, Colour6 background);

    int width() const { return width_; }
    int height() const { return height_; }

    void fill(int left, int top, int width, int height, Colour6 colour);
    void frame(int left, int top, int width, int height, Colour6 colour);
    // Each picture pixel becomes scale × scale sheet pixels.
    void picture(const Picture& picture, const Palette& palette, int left, int top, int scale);
    // Text in the PC font, each glyph pixel scale × scale; only the glyphs' set pixels are drawn.
    void text(int left, int top, std::string_view text, Colour6 colour, int scale);
    // The 256 entries of a palette as a 16 × 16 grid of square cells, entry 0 at the top left.
    void swatch(const Palette& palette, int left, int top, int cellPixels);

    // The number of colours that had to give way to fit 256; 0 when the sheet is exact.
    int colourMerges() const { return merges_; }
    bool writePng(const std::string& path);

  private:
    void set(int x, int y, Colour6 colour);

    int width_;
    int height_;
    std::vector<Colour6> pixels_;
    int merges_ = 0;
};

}  // namespace pinwheel::viewing
