#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "emblem_icon.h"
#include "make_data/colour_plan.h"
#include "make_data/palettes.h"

namespace pinwheel::icon {
namespace {

using Rgb = std::array<int, 3>;

// Blade i points this many degrees clockwise from straight up, in the colours of this tile kind,
// as in the side panel of the backdrop.
constexpr double firstBladeDegrees = 20.0;
constexpr std::array<int, 4> bladeTileKinds = {1, 4, 2, 3};

struct Pixel {
    Rgb colour{};
    int alpha = 0;
};

Pixel pixelAt(const IconImage& icon, int x, int y) {
    const std::uint8_t* at = &icon.rgba[(static_cast<std::size_t>(y) * icon.sizePixels + x) * 4];
    return {{at[0], at[1], at[2]}, at[3]};
}

// The pixel `share` of the half size out from the centre, `degrees` clockwise from straight up.
Pixel pixelOnRay(const IconImage& icon, double degrees, double share) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double half = icon.sizePixels / 2.0;
    const int x = static_cast<int>(std::floor(half + share * half * std::sin(radians)));
    const int y = static_cast<int>(std::floor(half - share * half * std::cos(radians)));
    return pixelAt(icon, x, y);
}

int squaredDistance(const Rgb& a, const Rgb& b) {
    int sum = 0;
    for (std::size_t channel = 0; channel < a.size(); ++channel) {
        sum += (a[channel] - b[channel]) * (a[channel] - b[channel]);
    }
    return sum;
}

Rgb gameColour(int entry) {
    static const Palette palette = data::gamePalette();
    Rgb colour{};
    for (std::size_t channel = 0; channel < colour.size(); ++channel) {
        colour[channel] = (palette[static_cast<std::size_t>(entry) * 3 + channel] * 255 + 31) / 63;
    }
    return colour;
}

int brightness(const Rgb& colour) {
    return colour[0] + colour[1] + colour[2];
}

// Which blade's gem steps lie nearest to `colour`.
int nearestBlade(const Rgb& colour) {
    int nearest = -1;
    int best = 0;
    for (int blade = 0; blade < static_cast<int>(bladeTileKinds.size()); ++blade) {
        const data::Ramp ramp = data::game::tileRamp(bladeTileKinds[blade]);
        for (const int step : {data::gemShadow, data::gemMid, data::gemLight}) {
            const int distance = squaredDistance(colour, gameColour(ramp.at(step)));
            if (nearest < 0 || distance < best) {
                nearest = blade;
                best = distance;
            }
        }
    }
    return nearest;
}

// The drawing takes about a second, so the suite makes it once; each test checks every size.
class EmblemIconTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { drawing = std::make_unique<EmblemDrawing>(); }
    static void TearDownTestSuite() { drawing.reset(); }

    static std::unique_ptr<EmblemDrawing> drawing;
};

std::unique_ptr<EmblemDrawing> EmblemIconTest::drawing;

TEST_F(EmblemIconTest, TheEmblemFillsTheSquareRoundAndCentredOnATransparentGround) {
    for (const int size : iconSizesPixels) {
        SCOPED_TRACE(std::to_string(size) + " px");
        const IconImage icon = drawing->iconOfSize(size);
        ASSERT_EQ(icon.sizePixels, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size) * size * 4);
        for (const auto& [x, y] :
             {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            EXPECT_EQ(pixelAt(icon, x, y).alpha, 0) << "corner " << x << "," << y;
        }
        int left = size, top = size, right = -1, bottom = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (pixelAt(icon, x, y).alpha >= 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const int width = right - left + 1;
        const int height = bottom - top + 1;
        // Round as the screen shows it: the drawing's tall pixels are not squeezed into square
        // ones.
        const int tolerance = std::max(1, size / 32);
        EXPECT_LE(std::abs(width - height), tolerance) << width << " x " << height;
        EXPECT_GE(std::min(width, height), size * 85 / 100);
        EXPECT_LE(std::abs((left + right + 1) - size), 2 * tolerance) << "across";
        EXPECT_LE(std::abs((top + bottom + 1) - size), 2 * tolerance) << "down";
    }
}

TEST_F(EmblemIconTest, EachBladeShowsItsTileColoursWhereItPoints) {
    for (const int size : iconSizesPixels) {
        SCOPED_TRACE(std::to_string(size) + " px");
        const IconImage icon = drawing->iconOfSize(size);
        for (int blade = 0; blade < static_cast<int>(bladeTileKinds.size()); ++blade) {
            // Inside the lit half of the blade, a little clockwise of the line to its tip.
            const Pixel pixel = pixelOnRay(icon, firstBladeDegrees + 90.0 * blade + 12.0, 0.5);
            EXPECT_EQ(pixel.alpha, 255) << "blade " << blade;
            EXPECT_EQ(nearestBlade(pixel.colour), blade) << "blade " << blade;
        }
        // The hub in the middle is a light grey dome.
        const Pixel hub = pixelAt(icon, icon.sizePixels / 2, icon.sizePixels / 2);
        EXPECT_EQ(hub.alpha, 255);
        EXPECT_GT(brightness(hub.colour), 3 * 110);
    }
}

// From 128 pixels up the outline is more than two pixels wide, so its own colour shows unmixed.
constexpr int smallestSizeWithAPureOutline = 128;

TEST_F(EmblemIconTest, AnOutlineAsDarkAsTheBackdropsShadowRunsAroundTheBlades) {
    for (const int size : iconSizesPixels) {
        SCOPED_TRACE(std::to_string(size) + " px");
        const IconImage icon = drawing->iconOfSize(size);
        const int half = icon.sizePixels / 2;
        const Rgb deepShadow = gameColour(data::game::deepShadow);
        for (int blade = 0; blade < static_cast<int>(bladeTileKinds.size()); ++blade) {
            // Out from the hub through the blade's outer edge: the last pixel that is mostly
            // covered is the outline's, at most half as bright as the blade's brightest.
            const double degrees = firstBladeDegrees + 90.0 * blade + 20.0;
            int brightestBlade = 0;
            Pixel last;
            for (int step = 0; step <= 4 * half; ++step) {
                const Pixel pixel = pixelOnRay(icon, degrees, step / (4.0 * half));
                if (pixel.alpha == 255 && nearestBlade(pixel.colour) == blade) {
                    brightestBlade = std::max(brightestBlade, brightness(pixel.colour));
                }
                if (pixel.alpha >= 128) {
                    last = pixel;
                }
            }
            EXPECT_GT(brightestBlade, 0) << "blade " << blade;
            EXPECT_LE(2 * brightness(last.colour), brightestBlade) << "blade " << blade;
            if (icon.sizePixels >= smallestSizeWithAPureOutline) {
                EXPECT_LT(squaredDistance(last.colour, deepShadow), 3 * 16 * 16)
                    << "blade " << blade;
            }
        }
    }
}

}  // namespace
}  // namespace pinwheel::icon
