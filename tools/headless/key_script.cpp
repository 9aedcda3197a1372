/*
 * Turns the text of a key script into a flat list of key presses, each with its virtual time. The
 * script is read line by line: blank lines and comments are dropped, and the rest is cut into a
 * time and its keys, which are looked up by name or, in quotes, converted from UTF-8 to code page
 * 437. Presses are appended in the order written and are not sorted by time. The first mistake
 * throws a KeyScriptError that starts with the line number, so a caller gets the whole script or
 * nothing.
 */
#include "key_script.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/utf8.h"

namespace pinwheel::runner {

namespace {

struct NamedKey {
    std::string_view name;
    KeyPress key;
};

// A press holds a character code or a scan code, and the other field is 0. This helper and scan()
// keep the two from being swapped in the table.
constexpr KeyPress character(std::uint8_t code) {
    return {code, 0};
}
constexpr KeyPress scan(std::uint8_t code) {
    return {0, code};
}

constexpr std::array<NamedKey, 15> namedKeys = {{
    {"Up", scan(keys::scan::up)},
    {"Down", scan(keys::scan::down)},
    {"Left", scan(keys::scan::left)},
    {"Right", scan(keys::scan::right)},
    {"Home", scan(keys::scan::home)},
    {"End", scan(keys::scan::end)},
    {"PgUp", scan(keys::scan::pageUp)},
    {"PgDn", scan(keys::scan::pageDown)},
    {"Ins", scan(keys::scan::insert)},
    {"Del", scan(keys::scan::del)},
    {"Enter", character(keys::enter)},
    {"Esc", character(keys::escape)},
    {"Space", character(keys::space)},
    {"Tab", character(keys::tab)},
    {"Backspace", character(keys::backspace)},
}};

constexpr std::uint8_t firstFunctionKeyScan = 59;  // F1..F10 are 59..68
// F11 and F12 do not continue the run that ends at 68 for F10, so they need their own constants.
constexpr std::uint8_t f11Scan = 133;
constexpr std::uint8_t f12Scan = 134;

// Accepts a text only if the number fills it: "12a", an empty text, a leading plus sign or a value
// too large for int give nullopt. A minus sign is accepted, so callers check the range.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Names match exactly, including case. The table is tried first, then the computed families: F5
// gives scan code 59 + 5 - 1 = 63.
std::optional<KeyPress> keyNamed(std::string_view name) {
    for (const NamedKey& named : namedKeys) {
        if (named.name == name) {
            return named.key;
        }
    }
    if (name.size() >= 2 && name[0] == 'F') {
        const std::optional<int> number = wholeNumber(name.substr(1));
        if (number && *number >= 1 && *number <= 10) {
            return scan(static_cast<std::uint8_t>(firstFunctionKeyScan + *number - 1));
        }
        if (number == 11) {
            return scan(f11Scan);
        }
        if (number == 12) {
            return scan(f12Scan);
        }
    }
    // Control letters are characters, not scan codes: Ctrl+A gives 1 and Ctrl+Z gives 26.
    if (name.size() == 6 && name.starts_with("Ctrl+") && name[5] >= 'A' && name[5] <= 'Z') {
        return character(static_cast<std::uint8_t>(name[5] - 'A' + 1));
    }
    return std::nullopt;
}

// The typed characters of a quoted text, as code page 437 bytes.
void appendTypedText(std::string_view text, Nanoseconds at, std::vector<ScriptedKey>& keys,
                     const std::string& where) {
    const auto* next = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = next + text.size();
    while (next != end) {
        const std::optional<std::uint8_t> code = unicodeToCp437(nextUtf8Character(next, end));
        // Code 0 is refused too, because a press whose character and scan code are both 0 would
        // name no key.
        if (!code || *code == 0) {
            throw KeyScriptError(where + "a character that code page 437 has not");
        }
        keys.push_back({at, character(*code)});
    }
}

void readLine(std::string_view line, const std::string& where, std::vector<ScriptedKey>& keys) {
    const auto skipBlanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
    };
    skipBlanks();
    const std::size_t timeEnd = line.find_first_of(" \t");
    const std::optional<int> milliseconds = wholeNumber(line.substr(0, timeEnd));
    if (!milliseconds || *milliseconds < 0) {
        throw KeyScriptError(where + "the line does not start with a time in milliseconds");
    }
    const Nanoseconds at = *milliseconds * nanosecondsPerMillisecond;
    // Without a blank after the time, timeEnd is npos, which must not reach remove_prefix.
    // Emptying the line instead leads to the error about a time without keys.
    line.remove_prefix(timeEnd == std::string_view::npos ? line.size() : timeEnd);
    skipBlanks();
    if (line.empty()) {
        throw KeyScriptError(where + "a time without keys");
    }
    while (!line.empty()) {
        if (line.front() == '"') {
            // The search starts past the opening quote. There is no escape, so a typed text cannot
            // contain a double quote itself.
            const std::size_t close = line.find('"', 1);
            if (close == std::string_view::npos) {
                throw KeyScriptError(where + "a text without its closing double quote");
            }
            appendTypedText(line.substr(1, close - 1), at, keys, where);
            line.remove_prefix(close + 1);
        } else {
            const std::size_t nameEnd = line.find_first_of(" \t");
            const std::string_view name = line.substr(0, nameEnd);
            const std::optional<KeyPress> key = keyNamed(name);
            if (!key) {
                throw KeyScriptError(where + "unknown key \"" + std::string(name) + "\"");
            }
            keys.push_back({at, *key});
            // The name's own length is used because nameEnd is npos for the last key of a line.
            line.remove_prefix(name.size());
        }
        skipBlanks();
    }
}

}  // namespace

std::vector<ScriptedKey> readKeyScript(std::istream& script) {
    std::vector<ScriptedKey> keys;
    std::string line;
    // The number also counts skipped lines, so an error names the line as an editor shows it.
    for (int number = 1; std::getline(script, line); ++number) {
        // getline removes only the line feed; a carriage return left from a Windows file would
        // become part of the last key's name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        readLine(line, "line " + std::to_string(number) + ": ", keys);
    }
    return keys;
}

}  // namespace pinwheel::runner
