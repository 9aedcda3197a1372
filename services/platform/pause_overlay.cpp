#include "platform/pause_overlay.h"

#include <cstring>

#include "text/glyphs.h"

namespace pinwheel {

namespace {

constexpr int glyphPixels = 8;

// A rectangle of the picture (in its own pixels) in the output box, edges rounded down, so that
// neighbouring rectangles meet without a gap.
OverlayRect toOutput(int left, int top, int right, int bottom, int x, int y, int width, int height,
                     std::uint32_t colour) {
    const int outLeft = x + left * width / overlayPictureWidth;
    const int outTop = y + top * height / overlayPictureHeight;
    const int outRight = x + right * width / overlayPictureWidth;
    const int outBottom = y + bottom * height / overlayPictureHeight;
    return {outLeft, outTop, outRight - outLeft, outBottom - outTop, colour};
}

}  // namespace

OverlayRect pausePanelOnPicture() {
    const int textWidth =
        static_cast<int>(std::strlen(pausedText)) * glyphPixels * overlayGlyphScale;
    const int textHeight = glyphPixels * overlayGlyphScale;
    const int width = textWidth + 2 * overlayMargin;
    const int height = textHeight + 2 * overlayMargin;
    return {(overlayPictureWidth - width) / 2, (overlayPictureHeight - height) / 2, width, height,
            overlayPanelColour};
}

std::optional<std::uint32_t> pauseOverlayColourAt(int x, int y) {
    const OverlayRect panel = pausePanelOnPicture();
    const int right = panel.x + panel.width;
    const int bottom = panel.y + panel.height;
    if (x < panel.x || x >= right || y < panel.y || y >= bottom) {
        return std::nullopt;
    }
    const int textX = x - (panel.x + overlayMargin);
    const int textY = y - (panel.y + overlayMargin);
    const int textWidth =
        static_cast<int>(std::strlen(pausedText)) * glyphPixels * overlayGlyphScale;
    if (textX >= 0 && textX < textWidth && textY >= 0 && textY < glyphPixels * overlayGlyphScale) {
        const int column = textX / overlayGlyphScale;
        const auto code = static_cast<std::uint8_t>(pausedText[column / glyphPixels]);
        const bool set =
            (glyph(code)[textY / overlayGlyphScale] & (0x80 >> column % glyphPixels)) != 0;
        return set ? overlayTextColour : overlayPanelColour;
    }
    const bool insideEdge = x > panel.x && x < right - 1 && y > panel.y && y < bottom - 1;
    const bool onEdge = x == panel.x + 1 || x == right - 2 || y == panel.y + 1 || y == bottom - 2;
    return insideEdge && onEdge ? overlayEdgeColour : overlayPanelColour;
}

std::vector<OverlayRect> pauseOverlay(int x, int y, int width, int height) {
    std::vector<OverlayRect> rects;
    const OverlayRect panel = pausePanelOnPicture();
    const int left = panel.x;
    const int top = panel.y;
    const int right = panel.x + panel.width;
    const int bottom = panel.y + panel.height;
    const auto add = [&](int l, int t, int r, int b, std::uint32_t colour) {
        const OverlayRect rect = toOutput(l, t, r, b, x, y, width, height, colour);
        if (rect.width > 0 && rect.height > 0) {
            rects.push_back(rect);
        }
    };
    add(left, top, right, bottom, overlayPanelColour);
    // The edges lie one picture pixel inside the panel, one picture pixel wide.
    add(left + 1, top + 1, right - 1, top + 2, overlayEdgeColour);
    add(left + 1, bottom - 2, right - 1, bottom - 1, overlayEdgeColour);
    add(left + 1, top + 2, left + 2, bottom - 2, overlayEdgeColour);
    add(right - 2, top + 2, right - 1, bottom - 2, overlayEdgeColour);

    const int textLeft = left + overlayMargin;
    const int textTop = top + overlayMargin;
    const std::size_t length = std::strlen(pausedText);
    for (int line = 0; line < glyphPixels; ++line) {
        const int rowTop = textTop + line * overlayGlyphScale;
        // Runs of set pixels along the whole line of text, joined across glyphs.
        int runStart = -1;
        const int linePixels = static_cast<int>(length) * glyphPixels;
        for (int column = 0; column <= linePixels; ++column) {
            bool set = false;
            if (column < linePixels) {
                const auto code = static_cast<std::uint8_t>(pausedText[column / glyphPixels]);
                set = (glyph(code)[line] & (0x80 >> column % glyphPixels)) != 0;
            }
            if (set && runStart < 0) {
                runStart = column;
            } else if (!set && runStart >= 0) {
                add(textLeft + runStart * overlayGlyphScale, rowTop,
                    textLeft + column * overlayGlyphScale, rowTop + overlayGlyphScale,
                    overlayTextColour);
                runStart = -1;
            }
        }
    }
    return rects;
}

}  // namespace pinwheel
