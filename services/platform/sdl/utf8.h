#pragma once

// Reading UTF-8 text one character at a time.

namespace pinwheel::sdl {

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

}  // namespace pinwheel::sdl
