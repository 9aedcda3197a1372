#pragma once

// Numbered file names: a stem, a number's decimal digits, an extension ("star" 3 ".spr").

#include <string>
#include <string_view>

namespace pinwheel::game {

// Short enough to stay inside the string itself, so building one allocates nothing.
inline std::string numberedFileName(std::string_view stem, float number,
                                    std::string_view extension) {
    std::string name(stem);
    name += std::to_string(static_cast<int>(number));
    name += extension;
    return name;
}

}  // namespace pinwheel::game
