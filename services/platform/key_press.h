#pragma once

// One key going down, as the keyboard gives it to the programs.

#include <cstdint>

namespace pinwheel {

struct KeyPress {
    std::uint8_t character = 0;  // character code 1..255 (code page 437); 0 for a key without one
    std::uint8_t scanCode = 0;   // the PC scan code, meaningful when character is 0
    bool operator==(const KeyPress&) const = default;
};

}  // namespace pinwheel
