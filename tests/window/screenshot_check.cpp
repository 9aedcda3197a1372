// Checks a screenshot of the window probe: the picture's outline (everything not black) must be
// 4:3, and each of the 256 swatches must show its default-palette colour at its place. The
// expected colours are worked out here from the palette's construction, not taken from the
// services, so that the whole road from palette to screen is checked. And the picture must be
// sharp: between a swatch and the grey rim around it, at most one pixel of a colour in between,
// the one that straddles the edge where the window is no whole multiple of the picture.
//
// screenshot_check FILE.png [--width-at-least N]

#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // three bytes a pixel
    Rgb at(int x, int y) const {
        const unsigned char* pixel = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {pixel[0], pixel[1], pixel[2]};
    }
};

bool readPng(const char* path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot decode %s: %s\n", path, png.message);
        return false;
    }
    return true;
}

// The default palette, 6-bit components.
std::array<Rgb, 256> defaultPalette() {
    std::array<Rgb, 256> palette{};
    const int firstSixteen[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) {
        palette[i] = {firstSixteen[i][0], firstSixteen[i][1], firstSixteen[i][2]};
    }
    const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        palette[16 + i] = {greys[i], greys[i], greys[i]};
    }
    struct Ring {
        int high, low, m1, m2, m3;
    };
    const Ring rings[9] = {{63, 0, 16, 31, 47}, {63, 31, 39, 47, 55}, {63, 45, 49, 54, 58},
                           {28, 0, 7, 14, 21},  {28, 14, 17, 21, 24}, {28, 20, 22, 24, 26},
                           {16, 0, 4, 8, 12},   {16, 8, 10, 12, 14},  {16, 11, 12, 13, 15}};
    for (int ring = 0; ring < 9; ++ring) {
        const Ring& r = rings[ring];
        // Round the colour circle from blue: one component moves at a time, through three
        // steps, rising and falling in turn: red up, blue down, green up, red down, blue up,
        // green down.
        const int steps[5] = {r.low, r.m1, r.m2, r.m3, r.high};
        int components[3] = {r.low, r.low, r.high};
        const int moving[6] = {0, 2, 1, 0, 2, 1};
        int entry = 32 + 24 * ring;
        for (int segment = 0; segment < 6; ++segment) {
            const bool rising = segment % 2 == 0;
            for (int step = 0; step < 4; ++step) {
                components[moving[segment]] = rising ? steps[step] : steps[4 - step];
                palette[entry++] = {components[0], components[1], components[2]};
            }
            components[moving[segment]] = rising ? r.high : r.low;
        }
    }
    return palette;  // 248..255 stay black
}

int eightBit(int sixBit) {
    return (sixBit * 255 + 31) / 63;
}

bool isBlack(const Rgb& colour) {
    constexpr int darkest = 24;
    return colour.red < darkest && colour.green < darkest && colour.blue < darkest;
}

constexpr int tolerance = 3;

bool near(const Rgb& a, const Rgb& b, int within) {
    return std::abs(a.red - b.red) <= within && std::abs(a.green - b.green) <= within &&
           std::abs(a.blue - b.blue) <= within;
}

// The probe's swatches: 16 × 16 cells of 20 × 12 pixels of the 320 × 200 picture, each with a
// one-pixel rim of the background's grey.
constexpr int cells = 16;
constexpr int cellWidth = 20;
constexpr int cellHeight = 12;
constexpr int rimGrey = 42;
// Swatches this close to the rim's grey have edges that cannot be told from it.
constexpr int indistinctFromRim = 12;
constexpr int blendedPixelsAllowed = 1;

// From the swatch's centre outwards in direction (dx, dy): across the swatch, then the pixels
// of neither the swatch's colour nor the rim's before the rim. Answers their number, or -1 when
// the rim never comes.
int blendedAcrossEdge(const Image& image, int x, int y, int dx, int dy, const Rgb& swatch,
                      const Rgb& rim) {
    constexpr int longestSwatchRun = 200;
    constexpr int longestBlend = 4;
    int step = 0;
    const auto inside = [&] { return x >= 0 && y >= 0 && x < image.width && y < image.height; };
    while (step++ < longestSwatchRun && inside() && near(image.at(x, y), swatch, tolerance)) {
        x += dx;
        y += dy;
    }
    int blended = 0;
    while (blended <= longestBlend && inside() && !near(image.at(x, y), rim, tolerance)) {
        ++blended;
        x += dx;
        y += dy;
    }
    return inside() && blended <= longestBlend ? blended : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_check FILE.png [--width-at-least N]\n");
        return 2;
    }
    int widthAtLeast = 0;
    if (argc == 4 && std::strcmp(argv[2], "--width-at-least") == 0) {
        widthAtLeast = std::atoi(argv[3]);
    }
    Image image;
    if (!readPng(argv[1], image)) {
        return 2;
    }

    int left = image.width;
    int right = -1;
    int top = image.height;
    int bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!isBlack(image.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        std::printf("the screen is black\n");
        return 1;
    }
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const double aspect = static_cast<double>(width) / height;
    std::printf("picture at %d,%d, %d x %d, aspect %.4f\n", left, top, width, height, aspect);
    int faults = 0;
    if (std::fabs(aspect / (4.0 / 3.0) - 1.0) > 0.02) {
        std::printf("not 4:3\n");
        ++faults;
    }
    if (width < widthAtLeast) {
        std::printf("narrower than %d\n", widthAtLeast);
        ++faults;
    }

    const std::array<Rgb, 256> palette = defaultPalette();
    const Rgb rim = {eightBit(rimGrey), eightBit(rimGrey), eightBit(rimGrey)};
    int matching = 0;
    int sharp = 0;
    int distinct = 0;
    for (int entry = 0; entry < 256; ++entry) {
        const int column = entry % cells;
        const int row = entry / cells;
        const double pictureX = cellWidth * column + cellWidth / 2.0;
        const double pictureY = cellHeight * row + cellHeight / 2.0;
        const int x = left + static_cast<int>(pictureX * width / 320.0);
        const int y = top + static_cast<int>(pictureY * height / 200.0);
        const Rgb seen = image.at(x, y);
        const Rgb want = {eightBit(palette[entry].red), eightBit(palette[entry].green),
                          eightBit(palette[entry].blue)};
        if (std::abs(seen.red - want.red) > tolerance ||
            std::abs(seen.green - want.green) > tolerance ||
            std::abs(seen.blue - want.blue) > tolerance) {
            std::printf("swatch %d at %d,%d: seen %d,%d,%d, wanted %d,%d,%d\n", entry, x, y,
                        seen.red, seen.green, seen.blue, want.red, want.green, want.blue);
            ++faults;
            continue;
        }
        ++matching;
        if (near(want, rim, indistinctFromRim)) {
            continue;
        }
        // Each edge towards a neighbouring cell; the picture's outer edges have the letterbox
        // beyond a rim that may be all blend.
        struct Direction {
            int dx, dy;
            bool hasNeighbour;
        };
        const Direction directions[4] = {{-1, 0, column > 0},
                                         {1, 0, column < cells - 1},
                                         {0, -1, row > 0},
                                         {0, 1, true}};  // the background lies below the last row
        ++distinct;
        bool edgesSharp = true;
        for (const Direction& direction : directions) {
            if (!direction.hasNeighbour) {
                continue;
            }
            const int blended =
                blendedAcrossEdge(image, x, y, direction.dx, direction.dy, want, rim);
            if (blended < 0 || blended > blendedPixelsAllowed) {
                std::printf("swatch %d: %d blended pixels towards %+d,%+d\n", entry, blended,
                            direction.dx, direction.dy);
                edgesSharp = false;
                ++faults;
            }
        }
        sharp += edgesSharp ? 1 : 0;
    }
    std::printf(
        "%d of 256 swatches show their colour; sharp edges on %d of the %d unlike the rim\n",
        matching, sharp, distinct);
    return faults == 0 ? 0 : 1;
}
