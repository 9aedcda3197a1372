/*
 * Checks the PNG writers by reading their files back through libpng's simplified API and comparing
 * size and pixels. The two readers decode a file into plain bytes and give nothing when that
 * fails. Palette images have to come back with their six-bit components widened to eight bits and
 * their pixels enlarged to blocks; RGBA images have to come back byte for byte. Arguments that do
 * not fit have to make a writer return false and leave the test's scratch directory empty.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "png_writer.h"
#include "scratch_directory.h"

namespace pinwheel {
namespace {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<std::uint8_t, 3> at(int x, int y) const {
        // Three bytes a pixel, row by row: in an image 3 wide, pixel (2, 1) starts at (3 + 2) * 3
        // = 15.
        const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[offset], rgb[offset + 1], rgb[offset + 2]};
    }
};

std::optional<RgbImage> readPng(const std::string& path) {
    png_image image{};
    // libpng wants the structure zeroed and its version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Asks libpng to convert to three bytes a pixel, whatever the file stores. It has to come
    // before PNG_IMAGE_SIZE, which works from the format.
    image.format = PNG_FORMAT_RGB;
    RgbImage result{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

std::optional<RgbaImage> readRgbaPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Read before the next line overwrites the file's own format with the wanted one. libpng would
    // fill in opaque alpha for a file that has none, and the missing channel would go unnoticed.
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) == 0 || !hasAlpha) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

class PngWriterTest : public ::testing::Test {
  protected:
    testing::ScratchDirectory scratch;
    std::array<std::uint8_t, 768> palette{};

    // Components are six-bit, 0 to 63; the writer refuses a palette with a larger one.
    void setColour(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        palette[index * 3] = red;
        palette[index * 3 + 1] = green;
        palette[index * 3 + 2] = blue;
    }
};

TEST_F(PngWriterTest, SixBitComponentsWidenToTheirNearestEightBitValues) {
    struct Case {
        std::uint8_t component6bit;
        std::uint8_t component8bit;
    };
    // The wanted value is c * 255 / 63, rounded: 31 gives 125.48, so 125, and 32 gives 129.52, so
    // 130. Multiplying by 4 alone would take 63 only to 252, short of full white.
    const std::array<Case, 8> cases = {{
        {0, 0},
        {1, 4},
        {2, 8},
        {31, 125},
        {32, 130},
        {61, 247},
        {62, 251},
        {63, 255},
    }};
    const int count = static_cast<int>(cases.size());
    // Pixel i shows case i in red, the next in green and the one after in blue, so each case is
    // seen in every channel and swapped channels show.
    std::vector<std::uint8_t> pixels;
    for (int index = 0; index < count; ++index) {
        // The palette indices start at 10, so a writer that took a pixel's position for its index
        // would find black entries. The remainder wraps round: the last pixel has case 7 in red,
        // case 0 in green and case 1 in blue.
        setColour(index + 10, cases[index].component6bit, cases[(index + 1) % count].component6bit,
                  cases[(index + 2) % count].component6bit);
        pixels.push_back(static_cast<std::uint8_t>(index + 10));
    }
    ASSERT_TRUE(writeIndexedPng("widen.png", count, 1, pixels, palette));
    const std::optional<RgbImage> image = readPng("widen.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, count);
    ASSERT_EQ(image->height, 1);
    for (int index = 0; index < count; ++index) {
        const std::array<std::uint8_t, 3> want = {cases[index].component8bit,
                                                  cases[(index + 1) % count].component8bit,
                                                  cases[(index + 2) % count].component8bit};
        EXPECT_EQ(image->at(index, 0), want) << "pixel " << index;
    }
}

TEST_F(PngWriterTest, ScaleMakesEachPixelASquareBlockInPlace) {
    constexpr int width = 3;
    constexpr int height = 2;
    constexpr int scale = 4;
    const std::array<std::uint8_t, width* height> pixels = {1, 2, 3, 4, 5, 6};
    // Components 0, 21, 42 and 63 widen to 0, 85, 170 and 255.
    setColour(1, 21, 0, 0);
    setColour(2, 0, 42, 0);
    setColour(3, 0, 0, 63);
    setColour(4, 63, 63, 0);
    setColour(5, 0, 21, 42);
    setColour(6, 42, 0, 21);
    // Indexed by palette index, so the first row only fills the place of index 0, which no pixel
    // uses.
    const std::array<std::array<std::uint8_t, 3>, 7> widened = {{
        {0, 0, 0},
        {85, 0, 0},
        {0, 170, 0},
        {0, 0, 255},
        {255, 255, 0},
        {0, 85, 170},
        {170, 0, 85},
    }};
    ASSERT_TRUE(writeIndexedPng("scaled.png", width, height, pixels, palette, scale));
    const std::optional<RgbImage> image = readPng("scaled.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, width * scale);
    ASSERT_EQ(image->height, height * scale);
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
            // Integer division leads each output pixel back to its source: (7, 5) belongs to
            // column 1, row 1, which is pixels[4] = 5, so {0, 85, 170}.
            const int source = pixels[(y / scale) * width + x / scale];
            EXPECT_EQ(image->at(x, y), widened[source]) << x << "," << y;
        }
    }
}

TEST_F(PngWriterTest, ArgumentsThatDoNotFitWriteNoFile) {
    const std::array<std::uint8_t, 4> pixels = {0, 1, 2, 3};
    std::array<std::uint8_t, 768> badPalette{};
    // The blue of entry 1, one above the largest six-bit value. No pixel's value is needed to see
    // it: the palette is refused as a whole.
    badPalette[5] = 64;
    EXPECT_FALSE(writeIndexedPng("a.png", 3, 1, pixels, palette));  // four pixels for three
    EXPECT_FALSE(writeIndexedPng("b.png", 2, 2, pixels, palette, 0));
    EXPECT_FALSE(writeIndexedPng("c.png", 0, 4, pixels, palette));
    EXPECT_FALSE(writeIndexedPng("d.png", 2, 2, pixels, badPalette));
    // Each side would be 2 * 65536 = 131072 pixels, and the image 2^34.
    EXPECT_FALSE(writeIndexedPng("e.png", 2, 2, pixels, palette, 1 << 16));
    EXPECT_FALSE(writeIndexedPng("missing-folder/f.png", 2, 2, pixels, palette));
    EXPECT_TRUE(testing::namesIn(scratch.path()).empty());
}

TEST_F(PngWriterTest, RgbaPixelsComeBackExactlyWithTheirStraightAlpha) {
    constexpr int width = 3;
    constexpr int height = 2;
    // Clear, faint, half and opaque pixels, each with a colour that premultiplying would change.
    const std::vector<std::uint8_t> rgba = {
        0,  0,  0,  0,   200, 100, 50,  1,   255, 128, 7,   127,  //
        12, 34, 56, 128, 250, 251, 252, 254, 9,   99,  199, 255,  //
    };
    ASSERT_TRUE(writeRgbaPng("rgba.png", width, height, rgba));
    const std::optional<RgbaImage> image = readRgbaPng("rgba.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    // Premultiplied, {200, 100, 50} at alpha 1 would be about {1, 0, 0}, from which the colour
    // could not be recovered; equal bytes show that it was stored straight.
    EXPECT_EQ(image->rgba, rgba);
}

TEST_F(PngWriterTest, RgbaSizesThatDoNotFitWriteNoFile) {
    const std::vector<std::uint8_t> rgba(16, 255);  // four pixels
    EXPECT_FALSE(writeRgbaPng("a.png", 3, 1, rgba));
    EXPECT_FALSE(writeRgbaPng("b.png", 4, 0, rgba));
    // The product of the sides is 4, just the number of pixels given, so comparing counts alone
    // would let this through.
    EXPECT_FALSE(writeRgbaPng("c.png", -2, -2, rgba));
    // 2^32 pixels, more than a 32-bit count can hold.
    EXPECT_FALSE(writeRgbaPng("d.png", 1 << 16, 1 << 16, rgba));
    EXPECT_FALSE(writeRgbaPng("missing-folder/e.png", 2, 2, rgba));
    EXPECT_TRUE(testing::namesIn(scratch.path()).empty());
    // The same bytes with a size that fits are written, so the refusals above come from the sizes
    // or the path. It follows the check for an empty directory because it makes a file.
    EXPECT_TRUE(writeRgbaPng("f.png", 2, 2, rgba));
}

}  // namespace
}  // namespace pinwheel
