// font-converter FONT.psf.gz OUTPUT.cpp
//
// Writes services/glyphs_cp437.cpp, the 8 × 8 code page 437 glyphs the services draw text with.
// Each code's glyph is the one the console font's Unicode table gives for the character the code
// shows; those the font lacks or draws badly come from tools/hand_drawn_glyphs.cpp. Codes 0, 32
// and 255 are blank. The converter refuses to write a table in which two characters look alike.
//
// Source font: FullGreek-VGA8.psf.gz from Debian's console-setup fonts (package
// console-setup-linux, /usr/share/consolefonts), a PSF1 font of 512 glyphs of 8 × 8 pixels with
// a Unicode table. Licence: public domain ("All console fonts are public domain by nature",
// /usr/share/doc/console-setup-linux/copyright.fonts.gz). Among the 8-line VGA fonts there it
// covers code page 437 best: it lacks 11 of the characters, and its double and mixed box lines
// are real ones. (Uni2-VGA8 lists more characters but shows every double box line with the
// single one and the solid triangles with arrows; the others lack more.)
//
// Run it again with `ninja -C build regenerate-glyphs`.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "glyphs.h"
#include "hand_drawn_glyphs.h"
#include "platform/cp437.h"
#include "psf_font.h"

namespace pinwheel {

namespace {

constexpr int glyphCount = 256;
constexpr int glyphSize = 8;

using GlyphTable = std::array<GlyphRows, glyphCount>;

bool isBlankCode(int code) {
    return code == 0x00 || code == 0x20 || code == 0xFF;
}

std::string unicodeName(char32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

std::string codeName(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

std::string utf8(char32_t character) {
    std::string text;
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | character >> 6);
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | character >> 12);
        text += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
    return text;
}

std::optional<GlyphRows> rowsFromDrawing(const HandDrawnGlyph& drawn, std::string& error) {
    GlyphRows rows{};
    for (int row = 0; row < glyphSize; ++row) {
        const std::string_view line = drawn.rows[row];
        if (line.size() != glyphSize || line.find_first_not_of("#.") != std::string_view::npos) {
            error = "hand-drawn glyph " + codeName(drawn.code) + " row " + std::to_string(row) +
                    " is not 8 of '#' and '.'";
            return std::nullopt;
        }
        for (int column = 0; column < glyphSize; ++column) {
            if (line[column] == '#') {
                rows[row] |= static_cast<std::uint8_t>(0x80 >> column);
            }
        }
    }
    return rows;
}

// A hand-drawn glyph must still be needed: missing ones must stay missing from the font, and the
// ones replacing a font glyph must replace one that is there.
bool checkReason(const HandDrawnGlyph& drawn, const PsfFont& font, std::string& error) {
    const char32_t character = cp437ToUnicode(drawn.code);
    const bool fontHasIt = font.glyphFor(character).has_value();
    const bool missing = drawn.reason == HandDrawnReason::MissingFromFont;
    if (missing == fontHasIt) {
        error = "hand-drawn glyph " + codeName(drawn.code) + " (" + unicodeName(character) +
                (missing ? ") is marked missing, but the font has it"
                         : ") replaces a font glyph, but the font lacks it");
        return false;
    }
    return true;
}

std::optional<GlyphTable> buildTable(const PsfFont& font, std::string& error) {
    if (font.width != glyphSize || font.height != glyphSize) {
        error = "the font's glyphs are " + std::to_string(font.width) + " x " +
                std::to_string(font.height) + ", not 8 x 8";
        return std::nullopt;
    }
    GlyphTable table{};
    std::array<bool, glyphCount> done{};
    for (const HandDrawnGlyph& drawn : handDrawnGlyphs()) {
        const std::optional<GlyphRows> rows = rowsFromDrawing(drawn, error);
        if (!rows || !checkReason(drawn, font, error)) {
            return std::nullopt;
        }
        if (done[drawn.code] || isBlankCode(drawn.code)) {
            error = "hand-drawn glyph " + codeName(drawn.code) + " is listed twice or is a blank";
            return std::nullopt;
        }
        table[drawn.code] = *rows;
        done[drawn.code] = true;
    }
    std::string missing;
    for (int code = 0; code < glyphCount; ++code) {
        if (done[code] || isBlankCode(code)) {
            continue;
        }
        const char32_t character = cp437ToUnicode(static_cast<std::uint8_t>(code));
        const std::optional<std::vector<std::uint8_t>> rows = font.glyphFor(character);
        if (!rows) {
            missing += " " + codeName(code) + " (" + unicodeName(character) + ")";
            continue;
        }
        std::copy(rows->begin(), rows->end(), table[code].begin());
    }
    if (!missing.empty()) {
        error = "the font lacks, and nobody drew:" + missing;
        return std::nullopt;
    }
    return table;
}

// Distinct characters must not share a bitmap: a font that shows a character with the glyph of a
// look-alike (a single line for a double one, an arrow for a triangle) is caught here.
bool checkDistinct(const GlyphTable& table, std::string& error) {
    std::map<GlyphRows, int> codeOfRows;
    std::string clashes;
    for (int code = 0; code < glyphCount; ++code) {
        if (isBlankCode(code)) {
            continue;
        }
        if (table[code] == GlyphRows{}) {
            clashes += " " + codeName(code) + " is blank;";
            continue;
        }
        const auto [found, inserted] = codeOfRows.emplace(table[code], code);
        if (!inserted) {
            clashes += " " + codeName(found->second) + " = " + codeName(code) + ";";
        }
    }
    if (!clashes.empty()) {
        error = "glyphs that do not tell their characters apart:" + clashes;
        return false;
    }
    return true;
}

std::string generatedSource(const GlyphTable& table, const std::string& fontName) {
    std::ostringstream out;
    out << "// Generated by tools/font_converter; do not edit. Make it again with\n"
           "//   ninja -C build regenerate-glyphs\n"
           "// (build/font-converter FONT services/glyphs_cp437.cpp).\n"
           "// Font: "
        << fontName
        << ", Debian console-setup, public domain; the glyphs it lacks or\n"
           "// draws badly come from tools/hand_drawn_glyphs.cpp.\n"
           "#include \"glyphs.h\"\n"
           "\n"
           "namespace pinwheel {\n"
           "\n"
           "namespace {\n"
           "\n"
           "// Index: the code; each glyph eight rows from the top, the leftmost pixel in the top "
           "bit.\n"
           "// clang-format off\n"
           "constexpr std::array<GlyphRows, 256> glyphTable = {{\n";
    for (int code = 0; code < glyphCount; ++code) {
        out << "    {{";
        for (int row = 0; row < glyphSize; ++row) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", table[code][row]);
            out << (row == 0 ? "" : ", ") << byte;
        }
        const char32_t character = cp437ToUnicode(static_cast<std::uint8_t>(code));
        // The character before its number: a comment line must not end in a backslash.
        out << "}},  // " << codeName(code) << ' ';
        if (!isBlankCode(code)) {
            out << utf8(character) << ' ';
        }
        out << unicodeName(character) << '\n';
    }
    out << "}};\n"
           "// clang-format on\n"
           "\n"
           "}  // namespace\n"
           "\n"
           "const GlyphRows& glyph(std::uint8_t code) {\n"
           "    return glyphTable[code];\n"
           "}\n"
           "\n"
           "}  // namespace pinwheel\n";
    return out.str();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return static_cast<bool>(file);
}

int run(int argumentCount, char** arguments) {
    if (argumentCount != 3) {
        std::cerr << "usage: font-converter FONT.psf[.gz] OUTPUT.cpp\n";
        return 2;
    }
    const std::string fontPath = arguments[1];
    const std::string outputPath = arguments[2];
    std::string error;
    const std::optional<PsfFont> font = readPsfFont(fontPath, error);
    if (!font) {
        std::cerr << "font-converter: " << error << '\n';
        return 1;
    }
    const std::optional<GlyphTable> table = buildTable(*font, error);
    if (!table || !checkDistinct(*table, error)) {
        std::cerr << "font-converter: " << fontPath << ": " << error << '\n';
        return 1;
    }
    const std::string fontName = std::filesystem::path(fontPath).filename().string();
    if (!writeFile(outputPath, generatedSource(*table, fontName))) {
        std::cerr << "font-converter: cannot write " << outputPath << '\n';
        return 1;
    }
    std::cout << "font-converter: wrote " << outputPath << " from " << fontName << " and "
              << handDrawnGlyphs().size() << " hand-drawn glyphs\n";
    return 0;
}

}  // namespace

}  // namespace pinwheel

int main(int argumentCount, char** arguments) {
    return pinwheel::run(argumentCount, arguments);
}
