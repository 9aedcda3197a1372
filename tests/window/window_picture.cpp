/*
 * Turns a screenshot of a window back into the small picture the window shows, so that its pixels
 * can be compared. A PNG is decoded into a Picture, a text gives the window's place in it, and
 * samplePicture reads one screenshot pixel for each pixel wanted. Colours are then compared within
 * a tolerance.
 */
#include "window_picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pinwheel::window_test {

namespace {

// The picture is shown at 4:3 (each pixel 1.2 times as tall as wide).
constexpr int shapeWidth = 4;
constexpr int shapeHeight = 3;

}  // namespace

// Each channel must be within the tolerance by itself, bounds included: with 8, a red of 100 is
// near 108 but not 109.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

bool readPng(const std::string& path, Picture& picture) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    // The row stride of 0 means rows without padding, which the 3 * i indexing below relies on.
    // The picture is written only after this succeeds, so a failed read leaves it as it was.
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot decode %s: %s\n", path.c_str(), png.message);
        return false;
    }
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    return true;
}

// Takes "X,Y,WIDTH,HEIGHT", such as "10,-5,640,480". Text after the height is not looked at, and
// the geometry may be partly overwritten when the answer is false.
bool parseGeometry(const std::string& text, WindowGeometry& geometry) {
    std::istringstream in(text);
    char comma1 = 0, comma2 = 0, comma3 = 0;
    in >> geometry.x >> comma1 >> geometry.y >> comma2 >> geometry.width >> comma3 >>
        geometry.height;
    return !in.fail() && comma1 == ',' && comma2 == ',' && comma3 == ',' && geometry.width > 0 &&
           geometry.height > 0;
}

Picture samplePicture(const Picture& screenshot, const WindowGeometry& window, int width,
                      int height) {
    // The largest 4:3 rectangle in the middle of the window.
    int shownWidth = window.width;
    int shownHeight = window.width * shapeHeight / shapeWidth;
    // A 1000 by 600 window would need a height of 750, so the height becomes 600 and the width
    // 800, with 100 columns left over on either side.
    if (shownHeight > window.height) {
        shownHeight = window.height;
        shownWidth = window.height * shapeWidth / shapeHeight;
    }
    const int left = window.x + (window.width - shownWidth) / 2;
    const int top = window.y + (window.height - shownHeight) / 2;

    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // The half aims at the middle of each picture pixel, away from its scaled edges: 320
        // pixels shown 800 wide are read at columns 1, 3, 6 and so on.
        const int screenY = top + static_cast<int>((y + 0.5) * shownHeight / height);
        for (int x = 0; x < width; ++x) {
            const int screenX = left + static_cast<int>((x + 0.5) * shownWidth / width);
            // A window may reach past the screenshot's edge; pixels there get a default Rgb
            // instead of an out-of-range read.
            const bool inside = screenX >= 0 && screenY >= 0 && screenX < screenshot.width &&
                                screenY < screenshot.height;
            picture.at(x, y) = inside ? screenshot.at(screenX, screenY) : Rgb{};
        }
    }
    return picture;
}

}  // namespace pinwheel::window_test
