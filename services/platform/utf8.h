#pragma once

// Reading UTF-8 text one character at a time, and writing a character as UTF-8.

#include <cstddef>

namespace pinwheel {

// The longest encoding of a character of the Basic Multilingual Plane, which is all that code
// page 437 shows.
inline constexpr std::size_t longestUtf8Bytes = 3;

inline constexpr char32_t malformedCharacter = 0xFFFD;

// The character at `text`, which is moved past it; `malformedCharacter` for a broken or cut-off
// sequence (then `text` moves past the bytes that were read). `text` must be before `end`.
inline char32_t nextUtf8Character(const unsigned char*& text, const unsigned char* end) {
    const unsigned lead = *text++;
    if (lead < 0x80) {
        return lead;
    }
    int following = 0;
    char32_t character = 0;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        character = lead & 0x07;
    } else {
        return malformedCharacter;
    }
    for (int i = 0; i < following; ++i) {
        if (text == end || (*text & 0xC0) != 0x80) {
            return malformedCharacter;
        }
        character = character << 6 | (*text++ & 0x3F);
    }
    return character;
}

// Writes `character` (below U+10000) at `out`; answers how many bytes it took.
inline std::size_t putUtf8Character(char32_t character, char* out) {
    if (character < 0x80) {
        out[0] = static_cast<char>(character);
        return 1;
    }
    if (character < 0x800) {
        out[0] = static_cast<char>(0xC0 | character >> 6);
        out[1] = static_cast<char>(0x80 | (character & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | character >> 12);
    out[1] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (character & 0x3F));
    return 3;
}

}  // namespace pinwheel
