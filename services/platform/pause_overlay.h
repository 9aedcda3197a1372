#pragma once

// "Paused" over the picture while the machine stands still: a dark panel in the middle of the
// picture, edged in light grey, with the word in the PC's own glyphs in white at twice their
// size. The platform draws it over the picture it shows, in the window's pixels, and never into
// the programs' surface, so nothing a program reads or draws changes.

#include <cstdint>
#include <optional>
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

inline constexpr std::uint32_t overlayPanelColour = 0x000000;
inline constexpr std::uint32_t overlayEdgeColour = 0xAAAAAA;
inline constexpr std::uint32_t overlayTextColour = 0xFFFFFF;

// The word the overlay shows, and its place on a 320 × 200 picture: its glyphs at twice their
// size, and the panel around them, centred.
inline constexpr const char* pausedText = "Paused";
inline constexpr int overlayPictureWidth = 320;
inline constexpr int overlayPictureHeight = 200;
inline constexpr int overlayGlyphScale = 2;
inline constexpr int overlayMargin = 8;

// The overlay for a picture shown in the box at (x, y), `width` × `height` output pixels: the
// panel first, then its edges, then the word's pixels in runs along their rows, each to be
// filled in order.
std::vector<OverlayRect> pauseOverlay(int x, int y, int width, int height);

// The part of the picture (in its own pixels, on 320 × 200) the panel covers.
OverlayRect pausePanelOnPicture();

// The overlay's colour at a pixel of the 320 × 200 picture; nothing outside the panel.
std::optional<std::uint32_t> pauseOverlayColourAt(int x, int y);

}  // namespace pinwheel
