/*
 * Checks an image's sizes, brings it into a pixel layout libpng accepts and writes it as a PNG
 * file. Both public writers refuse arguments that do not match their buffers before any pixel is
 * read, and both end in writePng. Palette images are first expanded to scaled 8-bit RGB in memory,
 * while RGBA images go to libpng from the caller's buffer as they are. No state is kept between
 * calls.
 */
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace pinwheel {

namespace {

constexpr int channelsPerPixel = 3;
constexpr int rgbaChannelsPerPixel = 4;
constexpr int colourCount = 256;
constexpr std::uint8_t maxComponent6bit = 63;
// libpng keeps image sizes below 2^31 bytes per row and in total; stay well inside.
constexpr long long maxImageBytes = 1LL << 30;

using Palette8bit = std::array<std::array<std::uint8_t, channelsPerPixel>, colourCount>;

// Adding 31, half the divisor, rounds to the nearest value: 0 stays 0, 32 becomes 8191 / 63 = 130,
// and 63 becomes 255.
constexpr std::uint8_t widenComponent(std::uint8_t component6bit) {
    return static_cast<std::uint8_t>((component6bit * 255 + 31) / 63);
}

bool argumentsFit(int width, int height, std::size_t pixelCount,
                  std::span<const std::uint8_t, 768> palette6bit, int scale) {
    if (width < 1 || height < 1 || scale < 1) {
        return false;
    }
    // scaledRgb indexes the pixels by row and column without a bounds check, so the count must
    // match exactly.
    if (pixelCount != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    // The scale counts twice, once for each direction: 320 × 200 at scale 4 needs 320 * 200 * 16 *
    // 3 = 3,072,000 bytes.
    const long long outputBytes =
        static_cast<long long>(width) * height * scale * scale * channelsPerPixel;
    if (outputBytes > maxImageBytes) {
        return false;
    }
    // A larger component would wrap when widened: 64 gives 259, which is 3 in a byte.
    return std::all_of(palette6bit.begin(), palette6bit.end(),
                       [](std::uint8_t component) { return component <= maxComponent6bit; });
}

bool rgbaSizesFit(int width, int height, std::size_t byteCount) {
    if (width < 1 || height < 1) {
        return false;
    }
    const long long bytes = static_cast<long long>(width) * height * rgbaChannelsPerPixel;
    // libpng gets only a pointer and cannot see the buffer's length, so the byte count has to be
    // exact.
    return bytes <= maxImageBytes && byteCount == static_cast<std::size_t>(bytes);
}

Palette8bit widenPalette(std::span<const std::uint8_t, 768> palette6bit) {
    Palette8bit palette{};
    for (int colour = 0; colour < colourCount; ++colour) {
        for (int channel = 0; channel < channelsPerPixel; ++channel) {
            palette[colour][channel] =
                widenComponent(palette6bit[colour * channelsPerPixel + channel]);
        }
    }
    return palette;
}

std::vector<std::uint8_t> scaledRgb(int width, int height, std::span<const std::uint8_t> pixels,
                                    const Palette8bit& palette, int scale) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * scale * channelsPerPixel;
    std::vector<std::uint8_t> rgb(rowBytes * height * scale);
    for (int y = 0; y < height; ++y) {
        // Builds the first output row of each source row pixel by pixel; the loop below copies it
        // scale - 1 times underneath.
        std::uint8_t* row = &rgb[static_cast<std::size_t>(y) * scale * rowBytes];
        std::uint8_t* out = row;
        for (int x = 0; x < width; ++x) {
            // The palette has 256 entries, so no byte value can index past it.
            const auto& colour = palette[pixels[static_cast<std::size_t>(y) * width + x]];
            for (int repeat = 0; repeat < scale; ++repeat) {
                out = std::copy(colour.begin(), colour.end(), out);
            }
        }
        for (int repeat = 1; repeat < scale; ++repeat) {
            std::copy(row, row + rowBytes, row + repeat * rowBytes);
        }
    }
    return rgb;
}

// The simplified libpng interface reports errors through its return value (no long jumps) and
// removes a half-written file itself.
bool writePng(const std::string& path, int width, int height, png_uint_32 format,
              const std::uint8_t* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // The first 0 asks for no conversion to 8 bits, the second is the row stride and means rows
    // packed without gaps; the null pointer means no colour map.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace

bool writeIndexedPng(const std::string& path, int width, int height,
                     std::span<const std::uint8_t> pixels,
                     std::span<const std::uint8_t, 768> palette6bit, int scale) {
    if (!argumentsFit(width, height, pixels.size(), palette6bit, scale)) {
        return false;
    }
    const std::vector<std::uint8_t> rgb =
        scaledRgb(width, height, pixels, widenPalette(palette6bit), scale);
    // These products fit an int, because argumentsFit has capped the whole output at 2^30 bytes.
    return writePng(path, width * scale, height * scale, PNG_FORMAT_RGB, rgb.data());
}

bool writeRgbaPng(const std::string& path, int width, int height,
                  std::span<const std::uint8_t> rgba) {
    if (!rgbaSizesFit(width, height, rgba.size())) {
        return false;
    }
    return writePng(path, width, height, PNG_FORMAT_RGBA, rgba.data());
}

}  // namespace pinwheel
