#pragma once

// Code page 437: the Unicode character each of the 256 byte values shows, and the way back.

#include <cstdint>
#include <optional>

namespace pinwheel {

char32_t cp437ToUnicode(std::uint8_t code);

// The byte that shows `character`, if code page 437 has one. Control characters below 32 come
// back as themselves, so typed control keys stay what they are.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

}  // namespace pinwheel
