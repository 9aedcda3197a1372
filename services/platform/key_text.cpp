/*
 * Writes a key buffer as text and reads it back; the reader takes numbers off the front of its
 * view until nothing is left, and one malformed key rejects the whole line.
 */
#include "platform/key_text.h"

#include <charconv>
#include <optional>

namespace pinwheel {

namespace {

// Takes a number from 0 to 255 off the front of `text`; on failure both arguments are left as they
// were.
bool readByte(std::string_view& text, std::uint8_t& value) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || number < 0 || number > 255) {
        return false;
    }
    value = static_cast<std::uint8_t>(number);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

}  // namespace

std::string formatKeys(const KeyBuffer& keys) {
    std::string text;
    // Popping empties a queue, so the caller's keys are read from a copy.
    KeyBuffer copy = keys;
    for (KeyPress key; copy.pop(key);) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(key.character) + "." + std::to_string(key.scanCode);
    }
    return text;
}

std::optional<KeyBuffer> parseKeys(std::string_view text) {
    KeyBuffer keys;
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty()) {
        KeyPress key;
        if (!readByte(text, key.character) || text.empty() || text.front() != '.') {
            return std::nullopt;
        }
        text.remove_prefix(1);
        if (!readByte(text, key.scanCode) || (!text.empty() && text.front() != ' ')) {
            return std::nullopt;
        }
        // A full buffer drops the key, but the rest of the line is still checked.
        keys.push(key);
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
    }
    return keys;
}

}  // namespace pinwheel
