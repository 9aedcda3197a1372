#pragma once

// The C++ source of services/text/glyphs_cp437.cpp: the glyph table as the services build it in.

#include <string>
#include <string_view>

#include "bios_glyph_table.h"

namespace pinwheel {

// The whole file for `table`, read from the BIOS image named `imageName` (a file name, no folder,
// so the text does not depend on where the image was installed).
std::string glyphTableSource(const GlyphTable& table, std::string_view imageName);

}  // namespace pinwheel
