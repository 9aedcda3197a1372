// make-web-icons DIR
//
// Draws the game's emblem as the web page's icons into DIR (web/icons/ is what it wrote): the
// favicon and the installed page's icons on a transparent background (pinwheel-32.png,
// pinwheel-192.png, pinwheel-512.png), and a maskable one (pinwheel-maskable-512.png), opaque to
// its edges with the emblem inside the middle circle that every mask shape keeps. The output is
// the same on every run.

#include <array>
#include <filesystem>
#include <iostream>
#include <string>

#include "emblem_icon.h"
#include "png_writer.h"

namespace {

using pinwheel::icon::IconImage;

constexpr std::array<int, 3> transparentSizesPixels = {32, 192, 512};
constexpr int maskableSizePixels = 512;
// A mask may cut everything outside the circle of 80 % of the icon's width. The emblem's blades
// reach less than half its square's diagonal from its centre (0.47 of its side): at this share
// of the icon their tips stay within 0.34 of the icon's width from the middle.
constexpr double maskableEmblemShare = 0.72;
// The page's own background.
constexpr std::array<std::uint8_t, 3> maskableBackground = {0, 0, 0};

// The emblem centred on an opaque square of `sizePixels`.
IconImage onBackground(const IconImage& emblem, int sizePixels) {
    IconImage icon{sizePixels, std::vector<std::uint8_t>(
                                   static_cast<std::size_t>(sizePixels) * sizePixels * 4, 255)};
    for (std::size_t pixel = 0; pixel < icon.rgba.size() / 4; ++pixel) {
        std::copy(maskableBackground.begin(), maskableBackground.end(), &icon.rgba[pixel * 4]);
    }
    const int offset = (sizePixels - emblem.sizePixels) / 2;
    for (int y = 0; y < emblem.sizePixels; ++y) {
        for (int x = 0; x < emblem.sizePixels; ++x) {
            const std::uint8_t* from =
                &emblem.rgba[(static_cast<std::size_t>(y) * emblem.sizePixels + x) * 4];
            std::uint8_t* to = &icon.rgba[(static_cast<std::size_t>(y + offset) * sizePixels +
                                           static_cast<std::size_t>(x + offset)) *
                                          4];
            for (int channel = 0; channel < 3; ++channel) {
                to[channel] = static_cast<std::uint8_t>(
                    (from[channel] * from[3] + to[channel] * (255 - from[3]) + 127) / 255);
            }
        }
    }
    return icon;
}

bool write(const std::filesystem::path& path, const IconImage& icon) {
    if (!pinwheel::writeRgbaPng(path.string(), icon.sizePixels, icon.sizePixels, icon.rgba)) {
        std::cerr << "make-web-icons: cannot write " << path << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-web-icons DIR\n";
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        const pinwheel::icon::EmblemDrawing emblem;
        for (const int size : transparentSizesPixels) {
            if (!write(folder / ("pinwheel-" + std::to_string(size) + ".png"),
                       emblem.iconOfSize(size))) {
                return 1;
            }
        }
        const auto inner = static_cast<int>(maskableSizePixels * maskableEmblemShare);
        return write(folder / "pinwheel-maskable-512.png",
                     onBackground(emblem.iconOfSize(inner), maskableSizePixels))
                   ? 0
                   : 1;
    } catch (const std::exception& error) {
        std::cerr << "make-web-icons: " << error.what() << '\n';
        return 1;
    }
}
