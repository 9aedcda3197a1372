#pragma once

// The game's emblem as a desktop icon: the pinwheel of the side panel, drawn large on a headless
// machine by the data generator's own drawing, seen with the screen's tall pixels as on a 4:3
// display, outlined in the backdrop's deepest shadow and reduced to square images whose
// background is transparent.

#include <array>
#include <cstdint>
#include <vector>

namespace pinwheel::icon {

// The sizes a desktop looks for in the hicolor icon theme.
inline constexpr std::array<int, 6> iconSizesPixels = {16, 32, 48, 64, 128, 256};

// A square image of `sizePixels` × `sizePixels`, rows from the top, four bytes a pixel: red,
// green, blue and straight alpha.
struct IconImage {
    int sizePixels = 0;
    std::vector<std::uint8_t> rgba;
};

// The emblem drawn once, large, in square picture units: each unit is either empty or holds the
// 8-bit colour of the palette entry drawn there, and knows how far it lies from the emblem.
class EmblemDrawing {
  public:
    EmblemDrawing();

    // The emblem at one icon size: centred, a dark outline around it, transparent outside.
    IconImage iconOfSize(int sizePixels) const;

  private:
    struct Unit {
        bool inside = false;
        std::array<std::uint8_t, 3> colour{};
    };
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;  // one past the last column or row holding the emblem
        int bottom = 0;
    };

    const Unit* unitAt(double x, double y) const;
    double distanceAt(double x, double y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<Unit> units_;
    // From each unit's centre to the nearest unit of the emblem, in units.
    std::vector<double> distanceToEmblem_;
    Bounds bounds_;
    std::array<std::uint8_t, 3> outlineColour_{};
};

}  // namespace pinwheel::icon
