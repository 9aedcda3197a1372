#include "entry_names.h"

#include <array>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace pinwheel::scoreboard {

namespace {

constexpr char quote = '"';
constexpr char comma = ',';
constexpr char blank = ' ';
// Characters the game keeps out of a stored name.
constexpr std::string_view unstorable = "\"\x1a";

// The control keys that the name entry types as characters (Ctrl+A, D, O, P, Q, S, V..Z); it
// acts on the others (Ctrl+C stops the program, Ctrl+H deletes, Enter ends the line ...).
bool typedByTheEntry(std::uint8_t code) {
    constexpr std::array<std::uint8_t, 11> typedControls = {1,  4,  15, 16, 17, 19,
                                                            22, 23, 24, 25, 26};
    if (code >= 32) {
        return true;
    }
    for (const std::uint8_t typed : typedControls) {
        if (code == typed) {
            return true;
        }
    }
    return false;
}

std::string characterName(char32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

// The text item of a typed line, as the entry's split takes it; none where the line holds more
// than one item or something after a closing quote.
std::variant<std::string, NameRefused> textItem(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return std::string();
    }
    if (line[at] == quote) {
        const std::size_t close = line.find(quote, at + 1);
        if (close == std::string_view::npos) {
            return std::string(line.substr(at + 1));  // never closed: the rest of the line
        }
        if (line.find_first_not_of(blank, close + 1) != std::string_view::npos) {
            return NameRefused{
                "after the name's closing double quote comes more than blanks "
                "(the game would say \"Redo from start\")"};
        }
        return std::string(line.substr(at + 1, close - at - 1));
    }
    if (line.find(comma, at) != std::string_view::npos) {
        return NameRefused{
            "a comma outside double quotes makes two names (the game would say "
            "\"Redo from start\")"};
    }
    const std::string_view text = line.substr(at);
    return std::string(text.substr(0, text.find_last_not_of(blank) + 1));
}

}  // namespace

std::variant<std::string, NameRefused> nameAsTyped(std::string_view given) {
    std::string line;
    const auto* next = reinterpret_cast<const unsigned char*>(given.data());
    const auto* end = next + given.size();
    while (next != end) {
        const char32_t character = nextUtf8Character(next, end);
        if (character == malformedCharacter) {
            return NameRefused{"the name is not UTF-8"};
        }
        const std::optional<std::uint8_t> code = unicodeToCp437(character);
        if (!code) {
            return NameRefused{"the name holds " + characterName(character) +
                               ", which the game cannot show"};
        }
        if (!typedByTheEntry(*code)) {
            return NameRefused{"the name holds " + characterName(character) +
                               ", a control key that the game's entry does not type"};
        }
        line += static_cast<char>(*code);
    }
    if (line.size() > longestName) {
        return NameRefused{"a name of at most " + std::to_string(longestName) + " characters"};
    }
    std::variant<std::string, NameRefused> item = textItem(line);
    if (auto* text = std::get_if<std::string>(&item)) {
        std::erase_if(*text, [](char c) { return unstorable.find(c) != std::string_view::npos; });
        return nameText(*text);
    }
    return item;
}

std::string nameText(std::string_view cp437) {
    std::string text;
    for (const char byte : cp437) {
        std::array<char, longestUtf8Bytes> encoded{};
        const std::size_t length =
            putUtf8Character(cp437ToUnicode(static_cast<std::uint8_t>(byte)), encoded.data());
        text.append(encoded.data(), length);
    }
    return text;
}

}  // namespace pinwheel::scoreboard
