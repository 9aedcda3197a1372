/*
 * Loads a console font into memory and answers which glyph bitmap shows a character. readPsfFont
 * reads the whole file, unpacked if need be, and picks the PSF1 or PSF2 parser by the leading
 * magic bytes. Either parser reads the header, then the glyphs, then the Unicode table, in that
 * order, because the table has no glyph numbers of its own and is matched to the glyphs by
 * position. Each failure returns nothing and leaves a message in `error`; a font without a Unicode
 * table counts as a failure.
 */
#include "psf_font.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace pinwheel {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 2> psf1Magic = {0x36, 0x04};
constexpr std::uint8_t psf1Mode512 = 0x01;
constexpr std::uint8_t psf1ModeHasTable = 0x02;
constexpr std::uint8_t psf1ModeHasSequences = 0x04;
constexpr std::size_t psf1HeaderBytes = 4;
constexpr std::uint16_t psf1Separator = 0xFFFF;
constexpr std::uint16_t psf1StartSequence = 0xFFFE;

constexpr std::array<std::uint8_t, 4> psf2Magic = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t psf2HasUnicodeTable = 0x01;
constexpr std::size_t psf2HeaderBytes = 32;
constexpr std::uint8_t psf2Separator = 0xFF;
constexpr std::uint8_t psf2StartSequence = 0xFE;

constexpr std::size_t readChunkBytes = 64 * 1024;

// gzread reads plain files as they are, so one path serves both kinds.
std::optional<Bytes> readWholeFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    Bytes bytes;
    std::array<std::uint8_t, readChunkBytes> chunk{};
    int count = 0;
    // gzread answers 0 at the end and a negative number on an error. Both end the loop, so the
    // last count tells them apart. An empty file yields no bytes and is turned down later for lack
    // of a magic number.
    while ((count = gzread(file, chunk.data(), chunk.size())) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    const bool failed = count < 0;
    gzclose(file);
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}

// Puts the number together byte by byte, so the host's byte order does not matter: 20 00 00 00 in
// hex gives 32. The caller makes sure that four bytes exist at `offset`.
std::uint32_t littleEndian32(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

template <std::size_t size>
bool startsWith(const Bytes& bytes, const std::array<std::uint8_t, size>& magic) {
    return bytes.size() >= size && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Needs font.height and font.bytesPerRow set beforehand, as they give the size of a glyph.
bool readGlyphs(const Bytes& bytes, std::size_t offset, std::size_t count, PsfFont& font) {
    const std::size_t glyphBytes = static_cast<std::size_t>(font.height) * font.bytesPerRow;
    // Checks the whole block before copying anything: 256 PSF1 glyphs of 16 rows need 4 + 256 * 16
    // = 4100 bytes. A height of 0, which a PSF1 header can hold, is refused here.
    if (glyphBytes == 0 || count == 0 || bytes.size() < offset + count * glyphBytes) {
        return false;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset + index * glyphBytes);
        font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(glyphBytes));
    }
    return true;
}

void listCharacter(PsfFont& font, char32_t character, std::size_t glyphIndex) {
    // emplace leaves an existing entry alone, which is what makes the first listing win; assigning
    // through [] would let the last one win.
    font.glyphOfCharacter.emplace(character, glyphIndex);
}

// PSF1 table: per glyph, 16-bit characters, then sequences each led by 0xFFFE, then 0xFFFF.
// Only single characters are listed; a sequence (a base with combining marks) is no character.
bool readPsf1Table(const Bytes& bytes, std::size_t offset, PsfFont& font) {
    // Runs over the glyphs already read, so readGlyphs has to come first. A table that ends before
    // every glyph has had its separator is a failure.
    for (std::size_t glyphIndex = 0; glyphIndex < font.glyphs.size(); ++glyphIndex) {
        bool inSequence = false;
        while (true) {
            if (offset + 2 > bytes.size()) {
                return false;
            }
            // Low byte first: 41 00 in hex is 0x0041, the letter A.
            const auto entry = static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
            offset += 2;
            if (entry == psf1Separator) {
                break;
            }
            if (entry == psf1StartSequence) {
                // Stays set until the glyph's separator, so the members of all its sequences are
                // read past but not listed.
                inSequence = true;
            } else if (!inSequence) {
                listCharacter(font, entry, glyphIndex);
            }
        }
    }
    return true;
}

// Decodes one UTF-8 character at `offset`, moving past it; nothing if the bytes are malformed.
std::optional<char32_t> decodeUtf8(const Bytes& bytes, std::size_t& offset) {
    // The caller has checked that `offset` is inside the data. The lead byte's top bits tell how
    // many bytes follow, and the masks keep its payload bits.
    const std::uint8_t lead = bytes[offset];
    int continuationBytes = 0;
    char32_t character = 0;
    if (lead < 0x80) {
        character = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        continuationBytes = 1;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuationBytes = 2;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuationBytes = 3;
        character = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Makes sure all continuation bytes are present before the loop reads them.
    if (offset + 1 + continuationBytes > bytes.size()) {
        return std::nullopt;
    }
    for (int index = 1; index <= continuationBytes; ++index) {
        const std::uint8_t next = bytes[offset + index];
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits. E2 94 80 starts as 0x2, becomes 0x94 and ends as
        // 0x2500, a horizontal box line.
        character = character << 6 | (next & 0x3F);
    }
    // Moved only on success; after malformed bytes `offset` still points at the lead byte.
    offset += 1 + continuationBytes;
    return character;
}

// PSF2 table: per glyph, UTF-8 characters, then sequences each led by 0xFE, then 0xFF.
bool readPsf2Table(const Bytes& bytes, std::size_t offset, PsfFont& font) {
    for (std::size_t glyphIndex = 0; glyphIndex < font.glyphs.size(); ++glyphIndex) {
        bool inSequence = false;
        while (true) {
            if (offset >= bytes.size()) {
                return false;
            }
            // FF and FE never occur in UTF-8, so both markers can be tested before decoding.
            if (bytes[offset] == psf2Separator) {
                ++offset;
                break;
            }
            if (bytes[offset] == psf2StartSequence) {
                ++offset;
                inSequence = true;
                continue;
            }
            // Characters inside a sequence are decoded too, since that is the only way to find
            // where the next one starts.
            const std::optional<char32_t> character = decodeUtf8(bytes, offset);
            if (!character) {
                return false;
            }
            if (!inSequence) {
                listCharacter(font, *character, glyphIndex);
            }
        }
    }
    return true;
}

std::optional<PsfFont> parsePsf1(const Bytes& bytes, std::string& error) {
    if (bytes.size() < psf1HeaderBytes) {
        error = "truncated PSF1 header";
        return std::nullopt;
    }
    const std::uint8_t mode = bytes[2];
    PsfFont font;
    font.width = 8;
    font.height = bytes[3];
    font.bytesPerRow = 1;
    // PSF1 stores no glyph count; one mode bit chooses between the two possible ones.
    const std::size_t count = (mode & psf1Mode512) != 0 ? 512 : 256;
    if (!readGlyphs(bytes, psf1HeaderBytes, count, font)) {
        error = "truncated PSF1 glyphs";
        return std::nullopt;
    }
    // Either bit means that a table follows the glyphs.
    if ((mode & (psf1ModeHasTable | psf1ModeHasSequences)) == 0) {
        error = "the font has no Unicode table";
        return std::nullopt;
    }
    // A PSF1 row is one byte, so a glyph takes `height` bytes and the table starts right after
    // count * height of them.
    if (!readPsf1Table(bytes, psf1HeaderBytes + count * font.height, font)) {
        error = "truncated PSF1 Unicode table";
        return std::nullopt;
    }
    return font;
}

std::optional<PsfFont> parsePsf2(const Bytes& bytes, std::string& error) {
    if (bytes.size() < psf2HeaderBytes) {
        error = "truncated PSF2 header";
        return std::nullopt;
    }
    // The glyphs start where the file says its header ends, not at a fixed 32 bytes, so a longer
    // header is skipped correctly.
    const std::uint32_t headerBytes = littleEndian32(bytes, 8);
    const std::uint32_t flags = littleEndian32(bytes, 12);
    const std::uint32_t count = littleEndian32(bytes, 16);
    const std::uint32_t glyphBytes = littleEndian32(bytes, 20);
    PsfFont font;
    font.height = static_cast<int>(littleEndian32(bytes, 24));
    font.width = static_cast<int>(littleEndian32(bytes, 28));
    // Rounds up to whole bytes: a width of 12 gives 19 / 8 = 2.
    font.bytesPerRow = (font.width + 7) / 8;
    // Sizes of 2^31 and more turn negative in the cast and are refused here. The stored glyph size
    // must equal the computed one, because readGlyphs steps by the computed size and the table's
    // offset uses the stored one.
    if (font.width <= 0 || font.height <= 0 ||
        glyphBytes != static_cast<std::uint32_t>(font.height * font.bytesPerRow)) {
        error = "inconsistent PSF2 glyph size";
        return std::nullopt;
    }
    if (!readGlyphs(bytes, headerBytes, count, font)) {
        error = "truncated PSF2 glyphs";
        return std::nullopt;
    }
    if ((flags & psf2HasUnicodeTable) == 0) {
        error = "the font has no Unicode table";
        return std::nullopt;
    }
    if (!readPsf2Table(bytes, headerBytes + static_cast<std::size_t>(count) * glyphBytes, font)) {
        error = "malformed PSF2 Unicode table";
        return std::nullopt;
    }
    return font;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PsfFont::glyphFor(char32_t character) const {
    const auto found = glyphOfCharacter.find(character);
    if (found == glyphOfCharacter.end()) {
        return std::nullopt;
    }
    // The index is in range because the table readers list only positions of glyphs they have. The
    // caller gets a copy of the rows.
    return glyphs[found->second];
}

// Only the content decides the format; the file's name is used for opening and for messages.
// `error` is left untouched on success.
std::optional<PsfFont> readPsfFont(const std::string& path, std::string& error) {
    const std::optional<Bytes> bytes = readWholeFile(path);
    if (!bytes) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    if (startsWith(*bytes, psf1Magic)) {
        return parsePsf1(*bytes, error);
    }
    if (startsWith(*bytes, psf2Magic)) {
        return parsePsf2(*bytes, error);
    }
    error = path + " is no PSF1 or PSF2 font";
    return std::nullopt;
}

}  // namespace pinwheel
