/*
 * Finds an 8 × 8 glyph table inside a BIOS image by a byte search for its first two glyphs, and
 * checks that the table can tell characters apart. The steps fit together as reading the file into
 * memory, searching those bytes, then testing the table found, but each is a separate call that
 * shares no state with the others. Each reports a refusal through its `error` argument, worded to
 * follow the name of a file, and leaves `error` alone on success.
 */
#include "bios_glyph_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace pinwheel {

namespace {

constexpr int glyphBytes = 8;

// Glyph 0 (blank) and glyph 1 (the smiling face) as the table starts with them. No other table a
// BIOS image carries starts so: the 8 × 14 and 8 × 16 tables have taller glyphs.
constexpr std::array<std::uint8_t, 2 * glyphBytes> tableStart = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // glyph 0
    0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E,  // glyph 1
};

// A VGA BIOS is at most 64 KiB, a whole system BIOS a few hundred; anything larger is not one.
constexpr std::size_t maxImageBytes = std::size_t{1} << 20;

std::span<const std::uint8_t>::iterator findStart(std::span<const std::uint8_t> image,
                                                  std::span<const std::uint8_t>::iterator from) {
    // Gives image.end() when no start is left. A match is a whole 16 bytes, so the callers may
    // step to the position after it and search on.
    return std::search(from, image.end(), tableStart.begin(), tableStart.end());
}

// Reads 2048 bytes unchecked, so the caller must have made sure of them. Code 0x41, for example,
// takes the eight bytes from 65 * 8 = 520.
GlyphTable tableAt(std::span<const std::uint8_t> bytes) {
    GlyphTable table{};
    for (int code = 0; code < glyphTableGlyphs; ++code) {
        std::copy_n(bytes.begin() + code * glyphBytes, glyphBytes, table[code].begin());
    }
    return table;
}

std::string codeName(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

bool isBlankCode(int code) {
    return code == 0x00 || code == 0x20 || code == 0xFF;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<FoundGlyphTable> findGlyphTable(std::span<const std::uint8_t> image,
                                              std::string& error) {
    const auto start = findStart(image, image.begin());
    if (start == image.end()) {
        error =
            "holds no 8 x 8 glyph table (none starts with a blank glyph 0 and the smiling "
            "face 7E 81 A5 81 BD 99 81 7E as glyph 1)";
        return std::nullopt;
    }
    const auto offset = static_cast<std::size_t>(start - image.begin());
    // The start lies inside the image, so the subtraction cannot wrap below zero.
    if (image.size() - offset < glyphTableBytes) {
        error = "holds an 8 x 8 glyph table at byte " + std::to_string(offset) +
                " that is cut short: " + std::to_string(image.size() - offset) + " of " +
                std::to_string(glyphTableBytes) + " bytes";
        return std::nullopt;
    }
    const std::span<const std::uint8_t> bytes = image.subspan(offset, glyphTableBytes);
    // A second start holding other glyphs would make the choice between them a guess.
    for (auto other = findStart(image, start + 1); other != image.end();
         other = findStart(image, other + 1)) {
        const auto otherOffset = static_cast<std::size_t>(other - image.begin());
        const std::span<const std::uint8_t> rest = image.subspan(otherOffset);
        // The length is tested first, which keeps the comparison from reading past the image's
        // end. A later start with too few bytes after it is refused as well, while an exact copy
        // of the table is accepted and the first one's offset is returned.
        if (rest.size() < glyphTableBytes ||
            !std::equal(bytes.begin(), bytes.end(), rest.begin())) {
            error = "holds two different 8 x 8 glyph tables, at bytes " + std::to_string(offset) +
                    " and " + std::to_string(otherOffset);
            return std::nullopt;
        }
    }
    return FoundGlyphTable{tableAt(bytes), offset};
}

std::optional<std::vector<std::uint8_t>> readBiosImage(const std::string& path,
                                                       std::string& error) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    // The one byte beyond the limit tells a file of exactly 1048576 bytes, which is accepted, from
    // a longer one without asking for the file's size.
    std::vector<std::uint8_t> image(maxImageBytes + 1);
    const std::size_t length = std::fread(image.data(), 1, image.size(), file.get());
    // A short count from fread means either the end of the file or a failure; only ferror tells
    // them apart.
    if (std::ferror(file.get())) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (length > maxImageBytes) {
        error = "is larger than any BIOS image (" + std::to_string(maxImageBytes) + " bytes)";
        return std::nullopt;
    }
    image.resize(length);
    return image;
}

bool checkGlyphsDistinct(const GlyphTable& table, std::string& error) {
    // Holds the first code seen with each bitmap. As emplace keeps the existing entry, three equal
    // glyphs 0x41, 0x42 and 0x43 are reported as "0x41 = 0x42; 0x41 = 0x43;".
    std::map<GlyphRows, int> codeOfRows;
    std::string faults;
    for (int code = 0; code < glyphTableGlyphs; ++code) {
        const bool blank = table[code] == GlyphRows{};
        if (isBlankCode(code)) {
            if (!blank) {
                faults += " " + codeName(code) + " is not blank;";
            }
            // Blank codes never enter the map, so they are not reported as copies of one another.
            continue;
        }
        if (blank) {
            faults += " " + codeName(code) + " is blank;";
            continue;
        }
        const auto [found, inserted] = codeOfRows.emplace(table[code], code);
        if (!inserted) {
            faults += " " + codeName(found->second) + " = " + codeName(code) + ";";
        }
    }
    if (!faults.empty()) {
        error = "holds a glyph table that does not tell the characters apart:" + faults;
        return false;
    }
    return true;
}

}  // namespace pinwheel
