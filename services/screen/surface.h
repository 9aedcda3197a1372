#pragma once

// The display surface: 320 × 200 palette indices and 256 palette entries of 6-bit components,
// with the display mode they are shown in.

#include <array>
#include <cstdint>

namespace pinwheel {

inline constexpr int surfaceWidth = 320;
inline constexpr int surfaceHeight = 200;
inline constexpr int surfaceBytes = surfaceWidth * surfaceHeight;
inline constexpr int paletteEntries = 256;
inline constexpr int paletteComponents = 3 * paletteEntries;

enum class DisplayMode { Text, Graphics };

using Palette = std::array<std::uint8_t, paletteComponents>;

struct Surface {
    std::array<std::uint8_t, surfaceBytes> pixels{};
    Palette palette{};
    DisplayMode mode = DisplayMode::Text;
    int paletteWriteEntry = 0;
    int paletteWriteComponent = 0;  // 0 red, 1 green, 2 blue
    bool changed = false;           // since the last present
};

// The palette that entering mode 13 loads: the standard VGA mode 13h palette.
const Palette& defaultPalette();

}  // namespace pinwheel
