#pragma once

// What the window shows while the machine stands still: the picture hidden, so that a pause is
// no time to study the board, and "Paused" in the middle of the black in the PC's own glyphs at
// twice their size, in white, with what goes on beneath it in light grey. The platform draws it
// in the window's pixels instead of the picture, and never into the programs' surface, so
// nothing a program reads or draws changes, and the picture comes back as it was.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pinwheel {

// A rectangle of the output in its own pixels, and its colour as 0xRRGGBB.
struct OverlayRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t colour = 0;
};

inline constexpr std::uint32_t overlayBackgroundColour = 0x000000;
inline constexpr std::uint32_t overlayTextColour = 0xFFFFFF;
inline constexpr std::uint32_t overlayHintColour = 0xAAAAAA;

// The overlay is laid out on a 320 × 200 picture and scaled with it.
inline constexpr int overlayPictureWidth = 320;
inline constexpr int overlayPictureHeight = 200;

// A line of text of the overlay, centred across the picture: its glyphs at `scale` times their
// size, its top row on the picture.
struct OverlayLine {
    std::string_view text;
    int scale = 1;
    int top = 0;
    std::uint32_t colour = overlayTextColour;
};

inline constexpr std::string_view pausedText = "Paused";
inline constexpr std::string_view pausedHint = "Any key goes on.";
// The word and the hint, one glyph's height apart, together in the middle of the picture.
inline constexpr std::array<OverlayLine, 2> overlayLines = {{
    {pausedText, 2, 84, overlayTextColour},
    {pausedHint, 1, 108, overlayHintColour},
}};

// The overlay for a picture shown in the box at (x, y), `width` × `height` output pixels: the
// whole box in black first, then the lines' pixels in runs along their rows, each to be filled
// in order.
std::vector<OverlayRect> pauseOverlay(int x, int y, int width, int height);

// The overlay's colour at a pixel of the 320 × 200 picture: every pixel is the overlay's.
std::uint32_t pauseOverlayColourAt(int x, int y);

}  // namespace pinwheel
