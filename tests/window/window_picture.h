#pragma once

// What a screenshot shows of a program's picture: the window cut out of a screenshot of the
// whole screen, the picture found in it (the largest 4:3 rectangle in its middle, as the window
// letterboxes it), and one sample in the middle of each of the picture's own pixels. So a check
// works on the program's pixels, however the window scales them.

#include <cstdint>
#include <string>
#include <vector>

namespace pinwheel::window_test {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Within `tolerance` in every component.
bool near(const Rgb& a, const Rgb& b, int tolerance);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A PNG file as RGB; false (with a line on stderr) when it cannot be read.
bool readPng(const std::string& path, Picture& picture);

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// "X,Y,WIDTH,HEIGHT"; false when it is not four numbers.
bool parseGeometry(const std::string& text, WindowGeometry& geometry);

// The window's picture in `screenshot`, sampled down to `width` × `height`.
Picture samplePicture(const Picture& screenshot, const WindowGeometry& window, int width,
                      int height);

// A 6-bit palette component as the window shows it.
inline int eightBit(int sixBit) {
    return (sixBit * 255 + 31) / 63;
}

}  // namespace pinwheel::window_test
