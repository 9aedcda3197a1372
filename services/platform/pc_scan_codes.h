#pragma once

// The PC scan codes of the keys that have no character, as the PC keyboard reports them plain and
// with Shift, Ctrl or Alt held. Both key sources (window and terminal) name keys this way.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace pinwheel {

enum class PcKey {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

enum class Modifier { None, Shift, Ctrl, Alt };

inline KeyPress pcKeyPress(PcKey key, Modifier modifier) {
    struct Codes {
        std::uint8_t plain, shift, ctrl, alt;
    };
    static constexpr std::array<Codes, 22> table = {{
        {72, 72, 141, 152},    // Up
        {80, 80, 145, 160},    // Down
        {75, 75, 115, 155},    // Left
        {77, 77, 116, 157},    // Right
        {71, 71, 119, 151},    // Home
        {79, 79, 117, 159},    // End
        {73, 73, 132, 153},    // PgUp
        {81, 81, 118, 161},    // PgDn
        {82, 82, 146, 162},    // Ins
        {83, 83, 147, 163},    // Del
        {59, 84, 94, 104},     // F1
        {60, 85, 95, 105},     // F2
        {61, 86, 96, 106},     // F3
        {62, 87, 97, 107},     // F4
        {63, 88, 98, 108},     // F5
        {64, 89, 99, 109},     // F6
        {65, 90, 100, 110},    // F7
        {66, 91, 101, 111},    // F8
        {67, 92, 102, 112},    // F9
        {68, 93, 103, 113},    // F10
        {133, 135, 137, 139},  // F11
        {134, 136, 138, 140},  // F12
    }};
    const Codes& codes = table[static_cast<std::size_t>(key)];
    switch (modifier) {
        case Modifier::Shift:
            return {0, codes.shift};
        case Modifier::Ctrl:
            return {0, codes.ctrl};
        case Modifier::Alt:
            return {0, codes.alt};
        case Modifier::None:
            break;
    }
    return {0, codes.plain};
}

}  // namespace pinwheel
