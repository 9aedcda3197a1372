/*
 * Draws the pause picture from one set of text lines in two forms: pauseOverlay() gives rectangles
 * scaled into an output box, and pauseOverlayColourAt() gives the colour of a single picture
 * pixel. Both place and read the text through lineLeft() and glyphPixelSet(), so a change there
 * alters both alike.
 */
#include "platform/pause_overlay.h"

#include "text/glyphs.h"

namespace pinwheel {

namespace {

constexpr int glyphPixels = 8;

// A rectangle of the picture (in its own pixels) in the output box, edges rounded down, so that
// neighbouring rectangles meet without a gap.
OverlayRect toOutput(int left, int top, int right, int bottom, int x, int y, int width, int height,
                     std::uint32_t colour) {
    // Both edges are scaled and the size taken from their difference; scaling the size itself
    // would round separately and open gaps.
    const int outLeft = x + left * width / overlayPictureWidth;
    const int outTop = y + top * height / overlayPictureHeight;
    const int outRight = x + right * width / overlayPictureWidth;
    const int outBottom = y + bottom * height / overlayPictureHeight;
    return {outLeft, outTop, outRight - outLeft, outBottom - outTop, colour};
}

int lineLeft(const OverlayLine& line) {
    const int width = static_cast<int>(line.text.size()) * glyphPixels * line.scale;
    return (overlayPictureWidth - width) / 2;
}

// Whether the glyph pixel at `column` (counted along the whole line) of glyph row `row` is set.
bool glyphPixelSet(const OverlayLine& line, int column, int row) {
    // The top bit is the leftmost pixel: column 19 is character 2, bit 0x80 >> 3.
    const auto code =
        static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(column) / glyphPixels]);
    return (glyph(code)[row] & (0x80 >> column % glyphPixels)) != 0;
}

}  // namespace

std::uint32_t pauseOverlayColourAt(int x, int y) {
    for (const OverlayLine& line : overlayLines) {
        const int textX = x - lineLeft(line);
        const int textY = y - line.top;
        const int columns = static_cast<int>(line.text.size()) * glyphPixels;
        // The signs are tested before dividing, because -1 / scale rounds to 0 and would pass for
        // the first column.
        if (textX >= 0 && textX < columns * line.scale && textY >= 0 &&
            textY < glyphPixels * line.scale &&
            glyphPixelSet(line, textX / line.scale, textY / line.scale)) {
            return line.colour;
        }
    }
    return overlayBackgroundColour;
}

// The background comes first, so the rectangles must be painted in order for the text to show.
std::vector<OverlayRect> pauseOverlay(int x, int y, int width, int height) {
    std::vector<OverlayRect> rects;
    const auto add = [&](int l, int t, int r, int b, std::uint32_t colour) {
        const OverlayRect rect = toOutput(l, t, r, b, x, y, width, height, colour);
        // In a small box a thin rectangle can round to nothing and is left out.
        if (rect.width > 0 && rect.height > 0) {
            rects.push_back(rect);
        }
    };
    add(0, 0, overlayPictureWidth, overlayPictureHeight, overlayBackgroundColour);
    for (const OverlayLine& line : overlayLines) {
        const int left = lineLeft(line);
        const int columns = static_cast<int>(line.text.size()) * glyphPixels;
        for (int row = 0; row < glyphPixels; ++row) {
            const int rowTop = line.top + row * line.scale;
            // Runs of set pixels along the whole line of text, joined across glyphs.
            int runStart = -1;
            // Goes one step past the last column, which counts as unset, to close a run that
            // reaches the end of the line. Pixels 3 to 5 set give one rectangle from 3 to 6, added
            // at column 6.
            for (int column = 0; column <= columns; ++column) {
                const bool set = column < columns && glyphPixelSet(line, column, row);
                if (set && runStart < 0) {
                    runStart = column;
                } else if (!set && runStart >= 0) {
                    add(left + runStart * line.scale, rowTop, left + column * line.scale,
                        rowTop + line.scale, line.colour);
                    runStart = -1;
                }
            }
        }
    }
    return rects;
}

}  // namespace pinwheel
