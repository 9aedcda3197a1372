// Placeholder until the converted console font lands: every glyph blank.
#include "glyphs.h"

namespace pinwheel {

const GlyphRows& glyph(std::uint8_t) {
    static const GlyphRows blank{};
    return blank;
}

}  // namespace pinwheel
