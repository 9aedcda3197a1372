#include "platform/web/web_keys.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/pc_scan_codes.h"
#include "platform/utf8.h"

namespace pinwheel::web {

namespace {

constexpr std::uint8_t shiftTabScanCode = 15;
constexpr std::uint8_t ctrlBackslashCode = 28;
constexpr std::uint8_t ctrlRightBracketCode = 29;

struct NamedKey {
    std::string_view name;
    PcKey key;
};

// With NumLock off the keypad's digit keys come with these names too. F11 is missing: it
// switches full screen.
constexpr std::array<NamedKey, 21> namedKeys = {{
    {"ArrowUp", PcKey::Up},     {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left}, {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},      {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},  {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},  {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},          {"F2", PcKey::F2},
    {"F3", PcKey::F3},          {"F4", PcKey::F4},
    {"F5", PcKey::F5},          {"F6", PcKey::F6},
    {"F7", PcKey::F7},          {"F8", PcKey::F8},
    {"F9", PcKey::F9},          {"F10", PcKey::F10},
    {"F12", PcKey::F12},
}};

// The `key` values of the modifiers (OS: an older browser's name for Meta).
constexpr std::array<std::string_view, 6> modifierKeys = {"Shift", "Control",  "Alt",
                                                          "Meta",  "AltGraph", "OS"};

// The PC scan codes of the letter keys A..Z: the key's place on the board, not its letter.
constexpr std::array<std::uint8_t, 26> letterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

Modifier modifierOf(const PageKey& key) {
    if (key.alt) {
        return Modifier::Alt;
    }
    if (key.ctrl) {
        return Modifier::Ctrl;
    }
    if (key.shift) {
        return Modifier::Shift;
    }
    return Modifier::None;
}

// The one character `key` names, if it names exactly one ("a", "é", " "; not "Enter").
std::optional<char32_t> singleCharacter(std::string_view key) {
    if (key.empty()) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(key.data());
    const unsigned char* end = text + key.size();
    const char32_t character = nextUtf8Character(text, end);
    if (text != end || character == malformedCharacter) {
        return std::nullopt;
    }
    return character;
}

// The letter key A..Z by its place ("KeyQ" is where Q is on a US board), 0..25.
std::optional<int> letterPlace(std::string_view code) {
    constexpr std::string_view prefix = "Key";
    if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) {
        return std::nullopt;
    }
    const char letter = code.back();
    if (letter < 'A' || letter > 'Z') {
        return std::nullopt;
    }
    return letter - 'A';
}

std::optional<KeyPress> controlKey(const PageKey& key) {
    if (key.key == "Enter") {
        return KeyPress{keys::enter, 0};
    }
    if (key.key == "Escape") {
        return KeyPress{keys::escape, 0};
    }
    if (key.key == "Backspace") {
        return KeyPress{keys::backspace, 0};
    }
    if (key.key == "Tab") {
        return key.shift ? KeyPress{0, shiftTabScanCode} : KeyPress{keys::tab, 0};
    }
    return std::nullopt;
}

std::optional<KeyPress> ctrlCharacter(char32_t character) {
    if (character >= U'a' && character <= U'z') {
        return KeyPress{static_cast<std::uint8_t>(character - U'a' + 1), 0};
    }
    if (character >= U'A' && character <= U'Z') {
        return KeyPress{static_cast<std::uint8_t>(character - U'A' + 1), 0};
    }
    if (character == U'\\') {
        return KeyPress{ctrlBackslashCode, 0};
    }
    if (character == U']') {
        return KeyPress{ctrlRightBracketCode, 0};
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeyPress> keyFromPage(const PageKey& key) {
    if (key.meta || togglesFullScreen(key)) {
        return std::nullopt;
    }
    if (const std::optional<KeyPress> press = controlKey(key)) {
        return press;
    }
    for (const NamedKey& named : namedKeys) {
        if (named.name == key.key) {
            return pcKeyPress(named.key, modifierOf(key));
        }
    }
    const std::optional<char32_t> character = singleCharacter(key.key);
    // Ctrl and Alt together is AltGr on some systems: it types the character shown.
    const bool altGr = key.ctrl && key.alt;
    if (key.alt && !key.ctrl) {
        if (const std::optional<int> place = letterPlace(key.code)) {
            return KeyPress{0, letterScanCodes[static_cast<std::size_t>(*place)]};
        }
        return std::nullopt;
    }
    if (!character) {
        return std::nullopt;
    }
    if (key.ctrl && !altGr) {
        return ctrlCharacter(*character);
    }
    const std::optional<std::uint8_t> code = unicodeToCp437(*character);
    if (!code || *code < keys::space) {
        return std::nullopt;
    }
    return KeyPress{*code, 0};
}

bool togglesFullScreen(const PageKey& key) {
    return key.key == "F11" || (key.key == "Enter" && key.alt);
}

bool leftToBrowser(const PageKey& key) {
    return key.key == "F5" || key.key == "F12";
}

bool isPauseKey(const PageKey& key) {
    return key.key == "Pause" || key.code == "Pause";
}

bool isModifierKey(const PageKey& key) {
    return std::find(modifierKeys.begin(), modifierKeys.end(), key.key) != modifierKeys.end();
}

}  // namespace pinwheel::web
