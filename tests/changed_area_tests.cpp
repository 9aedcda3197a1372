// The changed part of a frame, which the web page hands over alone.

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "platform/changed_area.h"

namespace pinwheel::testing {
namespace {

constexpr int width = 320;
constexpr int height = 200;

struct AreaCase {
    const char* name;
    std::vector<std::pair<int, int>> changedPixels;
    FrameArea area;

    // Shown by name where a case fails, rather than as the bytes of the struct.
    friend void PrintTo(const AreaCase& c, std::ostream* out) { *out << c.name; }
};

class ChangedArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ChangedArea, IsTheSmallestRectangleHoldingEveryChangedPixel) {
    const std::vector<std::uint8_t> shown(width * height, 7);
    std::vector<std::uint8_t> next = shown;
    for (const auto& [x, y] : GetParam().changedPixels) {
        next[static_cast<std::size_t>(y * width + x)] = 9;
    }
    EXPECT_EQ(changedArea(shown, next, width, height), GetParam().area);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ChangedArea,
    ::testing::Values(AreaCase{"NothingChanged", {}, {}},
                      AreaCase{"OnePixel", {{17, 5}}, {17, 5, 1, 1}},
                      AreaCase{"TheCorners", {{0, 0}, {319, 199}}, {0, 0, 320, 200}},
                      // A cursor cell's outline and the time bar's line, far apart.
                      AreaCase{"TwoPlaces", {{144, 96}, {159, 111}, {4, 40}}, {4, 40, 156, 72}},
                      AreaCase{"TheLastRowAlone", {{100, 199}, {101, 199}}, {100, 199, 2, 1}}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pinwheel::testing
