#pragma once

// The two palettes the data files are drawn in: the game's ("palette.pal") and the title
// picture's ("palette2.pal"), how the generator sets them, and how it writes them as files.

#include <string_view>

#include "machine/machine.h"
#include "screen/surface.h"

namespace pinwheel::data {

Palette gamePalette();
Palette titlePalette();

// Sets all 256 entries through the palette port, as a palette file's load does.
void setPalette(Machine& machine, const Palette& palette);

// Writes a palette file: one record line of red, green and blue per entry, entry 0 first.
void writePaletteFile(Machine& machine, std::string_view fileName, const Palette& palette);

}  // namespace pinwheel::data
