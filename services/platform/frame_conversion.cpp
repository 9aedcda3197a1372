/*
 * Turns indexed frames into 32-bit pixels in two steps: the palette is packed into a table once,
 * then each pixel is a plain lookup. The table must be rebuilt when the palette or layout changes.
 */
#include "platform/frame_conversion.h"

#include <cstddef>

namespace pinwheel {

void buildPaletteTable(std::span<const std::uint8_t, 768> palette, PaletteTable& table,
                       const PixelLayout& layout) {
    for (std::size_t entry = 0; entry < table.size(); ++entry) {
        // Held as 32-bit unsigned so that a shift into the top byte cannot overflow a signed int.
        const std::uint32_t red = eightBitComponent(palette[3 * entry]);
        const std::uint32_t green = eightBitComponent(palette[3 * entry + 1]);
        const std::uint32_t blue = eightBitComponent(palette[3 * entry + 2]);
        table[entry] = layout.opaque | red << layout.redShift | green << layout.greenShift |
                       blue << layout.blueShift;
    }
}

void convertFrame(std::span<const std::uint8_t> pixels, int width, int height,
                  const PaletteTable& table, std::uint32_t* out, int outPitchPixels) {
    const std::uint8_t* row = pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out[x] = table[row[x]];
        }
        row += width;
        // The pitch counts pixels, not bytes.
        out += outPitchPixels;
    }
}

}  // namespace pinwheel
