// font-converter BIOS_IMAGE OUTPUT.cpp
//
// Writes services/text/glyphs_cp437.cpp, the 8 × 8 code page 437 glyphs the services draw text
// with: the 8 × 8 table of a PC VGA BIOS, the glyphs a PC draws text with in mode 13, whole and as
// they are (all 256 codes).
//
// Source: a VGA BIOS image of Debian's seabios package, /usr/share/seabios/vgabios-stdvga.bin
// by default (every VGA image there holds the same table). Its font source, vgasrc/vgafonts.c,
// is in the public domain (/usr/share/doc/seabios/copyright). The table is found by its first
// two glyphs; the converter refuses an image without it and a table that does not tell its
// characters apart, and writes nothing then.
//
// Run it again with `ninja -C build regenerate-glyphs`.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bios_glyph_table.h"
#include "glyph_table_source.h"

namespace pinwheel {

namespace {

// Where to get the image when it is missing, and which image to give when it is the wrong one.
constexpr const char* biosPackageHint =
    "The VGA BIOS images come with Debian's seabios package: install it with "
    "`apt-get install seabios` (or run `PINWHEEL_REGENERATE_GLYPHS=1 ./run-tests`).";
constexpr const char* biosImageHint =
    "Give a VGA BIOS image, such as /usr/share/seabios/vgabios-stdvga.bin.";

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return static_cast<bool>(file);
}

int run(int argumentCount, char** arguments) {
    if (argumentCount != 3) {
        std::cerr << "usage: font-converter BIOS_IMAGE OUTPUT.cpp\n";
        return 2;
    }
    const std::string imagePath = arguments[1];
    const std::string outputPath = arguments[2];
    std::string error;
    const std::optional<std::vector<std::uint8_t>> image = readBiosImage(imagePath, error);
    if (!image) {
        std::cerr << "font-converter: " << imagePath << " " << error << ".\n"
                  << biosPackageHint << '\n';
        return 1;
    }
    const std::optional<FoundGlyphTable> found = findGlyphTable(*image, error);
    if (!found || !checkGlyphsDistinct(found->glyphs, error)) {
        std::cerr << "font-converter: " << imagePath << " " << error << "; nothing written.\n"
                  << biosImageHint << '\n';
        return 1;
    }
    const std::string imageName = std::filesystem::path(imagePath).filename().string();
    if (!writeFile(outputPath, glyphTableSource(found->glyphs, imageName))) {
        std::cerr << "font-converter: cannot write " << outputPath << '\n';
        return 1;
    }
    std::cout << "font-converter: wrote " << outputPath << " from the 8 x 8 table at byte "
              << found->offsetBytes << " of " << imagePath << '\n';
    return 0;
}

}  // namespace

}  // namespace pinwheel

int main(int argumentCount, char** arguments) {
    return pinwheel::run(argumentCount, arguments);
}
