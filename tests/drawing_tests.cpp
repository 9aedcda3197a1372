/*
 * Checks what a machine's drawing operations leave on its 320 by 200 surface: points, lines,
 * boxes, circles, flood fills and turtle strings. The fixture puts the machine into graphics mode,
 * a test draws, and the result is read back as a set of coordinates or a copy of the surface. That
 * is compared with hand-written pixels or with a slower reference built here from a formula or a
 * search. The last point is shared state that moves with the drawing calls and is where a turtle
 * string starts, so many tests check it too. Tests that draw repeatedly clear the screen or use a
 * fresh colour, since leftover pixels would be counted.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

using PixelSet = std::set<std::pair<int, int>>;
using Pixels = std::array<std::uint8_t, surfaceBytes>;

class DrawingTest : public MachineTest {
  protected:
    void SetUp() override { enterGraphicsMode(); }

    // The pixels of `colour`, on the whole screen or within a rectangle of it.
    PixelSet pixelsOf(std::uint8_t colour, int left = 0, int top = 0, int right = surfaceWidth - 1,
                      int bottom = surfaceHeight - 1) const {
        // Both ends of the rectangle are included, so the defaults cover columns 0 to 319 and rows
        // 0 to 199. Pixels of the colour outside a smaller rectangle go unnoticed.
        PixelSet pixels;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (machine.pixel(x, y) == colour) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }

    // Returned by value, so the copy keeps its contents while the machine draws on.
    Pixels snapshot() const { return machine.surface().pixels; }

    void expectLastPoint(int x, int y) const {
        EXPECT_EQ(machine.lastPoint().x.value(), x);
        EXPECT_EQ(machine.lastPoint().y.value(), y);
    }
};

// The line's pixels by the closed formulas, from the lower x end, for a line on the screen.
PixelSet referenceLine(int x1, int y1, int x2, int y2) {
    // Swapping the ends together leaves dx at zero or more, which makes the result independent of
    // the drawing direction. The vertical direction then lives only in s, and the divisions below
    // work on values that are not negative, where integer division rounds down.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int s = y2 < y1 ? -1 : 1;
    const int a = std::abs(y2 - y1);
    PixelSet pixels;
    // A vertical line or a single point. It is handled apart because a point has a = 0 too, which
    // would divide by zero in the last branch.
    if (dx == 0) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
            pixels.insert({x1, y});
        }
    } else if (dx > a) {
        // One pixel per column. The row offset is a * i / dx rounded up once its fraction reaches
        // a quarter. From (0, 0) to (10, 1), i = 2 gives (8 + 30) / 40 = 0 and i = 3 gives (12 +
        // 30) / 40 = 1, so the step falls at column 3.
        for (int i = 0; i <= dx; ++i) {
            pixels.insert({x1 + i, y1 + s * ((4 * a * i + 3 * dx) / (4 * dx))});
        }
    } else {
        // One pixel per row, with the same quarter rule applied to the column. Lines of exactly 45
        // degrees come here as well: with dx equal to a the offset is j itself.
        for (int j = 0; j <= a; ++j) {
            pixels.insert({x1 + (4 * dx * j + 3 * a) / (4 * a), y1 + s * j});
        }
    }
    return pixels;
}

// Points

TEST_F(DrawingTest, APointOnTheScreenIsSetAndOneOffItIsDropped) {
    machine.plotPoint({319, 199}, 9);
    EXPECT_EQ(pixelsOf(9), (PixelSet{{319, 199}}));
    expectLastPoint(319, 199);
    // A point off the screen sets no pixel but still becomes the last point, so later drawing can
    // start from outside. The four cases leave by the left, right, bottom and top edges.
    for (const Point off : {Point{-1, 0}, Point{320, 5}, Point{5, 200}, Point{0, -32768}}) {
        machine.plotPoint(off, 9);
        expectLastPoint(off.x.value(), off.y.value());
    }
    EXPECT_EQ(pixelsOf(9).size(), 1u);
}

TEST_F(DrawingTest, FractionalCoordinatesRoundHalvesToEvenAndColoursKeepTheirLowByte) {
    // 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour. Colour 261 is 256 + 5, so 5
    // is stored.
    machine.plotPoint({2.5f, 3.5f}, 261);
    EXPECT_EQ(pixelsOf(5), (PixelSet{{2, 4}}));
    // Coordinates wrap at 16 bits, so 65543 lands on column 7. The low byte of -1 is 255.
    machine.plotPoint({65536 + 7, 8}, -1);
    EXPECT_EQ(pixelsOf(255), (PixelSet{{7, 8}}));
}

TEST_F(DrawingTest, AColourLeftOutIsTheCurrentColour) {
    // Drawn before any colour is set, so this point shows the starting colour, 15. The shapes
    // after setTextColour must all come out in 44.
    machine.plotPoint({1, 1});
    machine.setTextColour(44);
    machine.drawLine({0, 10}, {3, 10});
    machine.drawBox({20, 20}, {21, 21});
    machine.fillBox({30, 30}, {30, 31});
    // A circle of radius 0 is the single pixel at its centre.
    machine.drawCircle({50, 50}, 0);
    EXPECT_EQ(pixelsOf(15), (PixelSet{{1, 1}}));
    EXPECT_EQ(pixelsOf(44), (PixelSet{{0, 10},
                                      {1, 10},
                                      {2, 10},
                                      {3, 10},
                                      {20, 20},
                                      {21, 20},
                                      {20, 21},
                                      {21, 21},
                                      {30, 30},
                                      {30, 31},
                                      {50, 50}}));
}

// Lines

struct LineCase {
    // The expected pixels belong to both directions of the line, from `from` to `to` and back.
    Point from, to;
    PixelSet pixels;
};

TEST_F(DrawingTest, LinesSetTheirPixelsTheSameWayEitherWay) {
    const std::vector<LineCase> cases = {
        {{0, 0},
         {10, 1},
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        {{0, 0},
         {1, 10},
         {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}}},
        {{0, 10},
         {10, 9},
         {{0, 10},
          {1, 10},
          {2, 10},
          {3, 9},
          {4, 9},
          {5, 9},
          {6, 9},
          {7, 9},
          {8, 9},
          {9, 9},
          {10, 9}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{7, 3}, {7, 6}, {{7, 3}, {7, 4}, {7, 5}, {7, 6}}},
        {{3, 2}, {0, 2}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    };
    for (const LineCase& line : cases) {
        for (const bool reversed : {false, true}) {
            // Without the clearing, pixels of the previous case or direction would be counted with
            // this line's.
            machine.fillBox({0, 0}, {319, 199}, 0);
            const Point from = reversed ? line.to : line.from;
            const Point to = reversed ? line.from : line.to;
            machine.drawLine(from, to, 7);
            EXPECT_EQ(pixelsOf(7), line.pixels)
                << "(" << from.x.value() << ", " << from.y.value() << ") to (" << to.x.value()
                << ", " << to.y.value() << ")";
            // The last point is the end given second, whichever end has the lower x.
            expectLastPoint(to.x.value(), to.y.value());
        }
    }
}

TEST_F(DrawingTest, AFortyFiveDegreeLineStepsOnEveryPixel) {
    machine.drawLine({120, 60}, {150, 90}, 41);
    PixelSet diagonal;
    for (int k = 0; k <= 30; ++k) {
        diagonal.insert({120 + k, 60 + k});
    }
    EXPECT_EQ(pixelsOf(41), diagonal);
}

TEST_F(DrawingTest, EveryLineFromAPointMatchesTheClosedFormula) {
    for (int dx = -24; dx <= 24; ++dx) {
        for (int dy = -24; dy <= 24; ++dy) {
            // The lines reach at most 24 pixels from (160, 100), so this rectangle holds them all
            // with a margin of 6. Clearing and scanning only the rectangle keeps the 49 × 49 lines
            // cheap.
            machine.fillBox({130, 70}, {190, 130}, 0);
            machine.drawLine({160, 100}, {160 + dx, 100 + dy}, 3);
            ASSERT_EQ(pixelsOf(3, 130, 70, 190, 130), referenceLine(160, 100, 160 + dx, 100 + dy))
                << "to (" << 160 + dx << ", " << 100 + dy << ")";
        }
    }
}

TEST_F(DrawingTest, ALineReachingOffTheScreenDrawsOnlyItsPixelsOnTheScreen) {
    machine.drawLine({-10, -10}, {10, 10}, 6);
    PixelSet onScreen;
    for (int k = 0; k <= 10; ++k) {
        onScreen.insert({k, k});
    }
    EXPECT_EQ(pixelsOf(6), onScreen);
    // The widest span 16-bit coordinates allow: 65536 columns, of which the 320 on the screen are
    // drawn.
    machine.drawLine({-32768, 5}, {32767, 5}, 8);
    EXPECT_EQ(pixelsOf(8).size(), 320u);
    // Both ends lie above the screen, so the line crosses its whole width without touching it, yet
    // the last point still moves to the far end.
    machine.drawLine({400, -5}, {-400, -3}, 9);
    EXPECT_TRUE(pixelsOf(9).empty());
    expectLastPoint(-400, -3);
}

// Boxes

TEST_F(DrawingTest, ABoxIsItsOutlineWhicheverCornersComeFirst) {
    machine.drawBox({200, 140}, {100, 40}, 104);
    const PixelSet reversed = pixelsOf(104);
    expectLastPoint(100, 40);
    // Cleared so that the second box must draw its outline by itself. Otherwise the first one's
    // pixels would hide a gap.
    machine.fillBox({0, 0}, {319, 199}, 0);
    machine.drawBox({100, 40}, {200, 140}, 104);
    expectLastPoint(200, 140);
    const PixelSet forward = pixelsOf(104);
    EXPECT_EQ(reversed, forward);
    PixelSet outline;
    for (int y = 40; y <= 140; ++y) {
        for (int x = 100; x <= 200; ++x) {
            if (x == 100 || x == 200 || y == 40 || y == 140) {
                outline.insert({x, y});
            }
        }
    }
    EXPECT_EQ(forward, outline);
    // The remaining corner order, top right to bottom left. The last point is again the corner
    // given second, not a sorted one.
    machine.drawBox({160, 100}, {100, 140}, 5);
    expectLastPoint(100, 140);
}

TEST_F(DrawingTest, ThinBoxesAreLinesAndPoints) {
    // Equal corners give a point, equal columns a vertical line and equal rows a horizontal one,
    // with no pixel beyond the corners.
    machine.drawBox({5, 5}, {5, 5}, 1);
    machine.drawBox({10, 7}, {10, 9}, 2);
    machine.drawBox({20, 7}, {17, 7}, 3);
    EXPECT_EQ(pixelsOf(1), (PixelSet{{5, 5}}));
    EXPECT_EQ(pixelsOf(2), (PixelSet{{10, 7}, {10, 8}, {10, 9}}));
    EXPECT_EQ(pixelsOf(3), (PixelSet{{17, 7}, {18, 7}, {19, 7}, {20, 7}}));
}

TEST_F(DrawingTest, AFilledBoxSetsEveryPixelOfItsRectangleClippedToTheScreen) {
    machine.fillBox({6, 100}, {2, 2}, 12);
    const PixelSet filled = pixelsOf(12);
    // Columns 2 to 6 and rows 2 to 100, both ends included. The set orders by x and then y, so its
    // first element is the top left corner and its last the bottom right.
    EXPECT_EQ(filled.size(), 5u * 99u);
    EXPECT_EQ(*filled.begin(), std::make_pair(2, 2));
    EXPECT_EQ(*filled.rbegin(), std::make_pair(6, 100));
    expectLastPoint(2, 2);
    // Clipping leaves columns 0 to 3 and rows 195 to 199, hence 4 × 5 pixels.
    machine.fillBox({-5, 195}, {3, 260}, 13);
    EXPECT_EQ(pixelsOf(13).size(), 4u * 5u);
    // The sides are 65536 long, more than 16 bits can hold, so a size computed in 16 bits would
    // wrap to 0 and fill nothing.
    machine.fillBox({-32768, -32768}, {32767, 32767}, 14);
    EXPECT_EQ(countPixels(14), surfaceBytes);
}

// Circles

TEST_F(DrawingTest, ACircleOfRadiusFiftyIsAHundredAndOneWideAndEightyFiveHigh) {
    machine.drawCircle({150, 90}, 50, 44);
    const PixelSet circle = pixelsOf(44);
    // The extremes start outside the screen on the opposite sides, so the first pixel replaces all
    // four.
    int left = 320, right = -1, top = 200, bottom = -1;
    for (const auto& [x, y] : circle) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        // Mirrored about the centre's column and row.
        ASSERT_TRUE(circle.count({300 - x, y}) && circle.count({x, 180 - y})) << x << ", " << y;
    }
    // The radius is used as it is across, 2 × 50 + 1 = 101, but scaled down the screen: (213 × 50
    // + 128) / 256 = 42, so 2 × 42 + 1 = 85 rows.
    EXPECT_EQ(right - left + 1, 101);
    EXPECT_EQ(bottom - top + 1, 85);
    // The centre's row and column must each hold just the two extreme pixels, 150 ± 50 and 90 ±
    // 42, which shows the inside is left open. The set's order makes both lists ascend.
    std::vector<int> row90, column150;
    for (const auto& [x, y] : circle) {
        if (y == 90) {
            row90.push_back(x);
        }
        if (x == 150) {
            column150.push_back(y);
        }
    }
    EXPECT_EQ(row90, (std::vector<int>{100, 200}));
    EXPECT_EQ(column150, (std::vector<int>{48, 132}));
    expectLastPoint(150, 90);
}

TEST_F(DrawingTest, ACircleIsAClosedOutlineThatAFillStaysInside) {
    // Every row of the outline is a run or two runs without gaps a 4-connected fill could pass.
    machine.drawCircle({150, 90}, 50, 44);
    machine.floodFill({150, 90}, 14, 44);
    // A leak would reach the corner. The next two pixels lie just outside the outline's top at row
    // 48 and its left side at column 100, and (101, 90) lies just inside.
    EXPECT_EQ(machine.pixel(0, 0), 0);
    EXPECT_EQ(machine.pixel(150, 47), 0);
    EXPECT_EQ(machine.pixel(99, 90), 0);
    EXPECT_EQ(machine.pixel(101, 90), 14);
    EXPECT_EQ(countPixels(0) + countPixels(14) + countPixels(44), surfaceBytes);
    EXPECT_GT(countPixels(14), 3000);  // about pi × 50 × 42
    EXPECT_LT(countPixels(14), 7000);
}

// The circle by its geometry: in the first octant, the walk moves from (x, y) to column x + 1 and
// steps down a row when the midpoint (x + 1, y - 1/2) lies outside the radius, in exact arithmetic.
PixelSet referenceCircle(int cx, int cy, int r) {
    // Heights are scaled by 213 / 256 and rounded to nearest by the added 128: for 10, 2258 / 256
    // = 8. Only vertical offsets go through this, which is why the circle is wider than high.
    auto scaled = [](int v) { return (213 * v + 128) / 256; };
    PixelSet pixels;
    auto plot = [&pixels](int x, int y) {
        if (x >= 0 && x < surfaceWidth && y >= 0 && y < surfaceHeight) {
            pixels.insert({x, y});
        }
    };
    int y = r;
    for (int x = 0;; ++x) {
        // The midpoint test multiplied by 4, so the half disappears and whole numbers suffice. For
        // r = 4, column 1 gives 4 + 49 = 53, not over 64, and y stays 4; column 2 gives 16 + 49 =
        // 65, so y drops to 3.
        if (x > 0 && 4 * x * x + (2 * y - 1) * (2 * y - 1) > 4 * r * r) {
            --y;
        }
        for (const int sx : {x, -x}) {
            plot(cx + sx, cy + scaled(y));
            plot(cx + sx, cy - scaled(y));
        }
        // The other octants swap the roles of x and y before the scaling. Points that coincide, as
        // at x = 0, merge in the set.
        for (const int sy : {y, -y}) {
            plot(cx + sy, cy + scaled(x));
            plot(cx + sy, cy - scaled(x));
        }
        // Tested after plotting, so the octant's last point is included and radius 0 still gives
        // its one pixel.
        if (x >= y) {
            return pixels;
        }
    }
}

TEST_F(DrawingTest, EveryCircleUpToRadiusOneHundredMatchesItsGeometry) {
    // At radius 100 the circle spans columns 60 to 260 and rows 17 to 183, so no radius in this
    // loop is clipped.
    for (int r = 0; r <= 100; ++r) {
        machine.fillBox({0, 0}, {319, 199}, 0);
        machine.drawCircle({160, 100}, static_cast<float>(r), 6);
        ASSERT_EQ(pixelsOf(6), referenceCircle(160, 100, r)) << "radius " << r;
    }
}

TEST_F(DrawingTest, TheRadiusRoundsHalvesToEven) {
    // The width is twice the rounded radius plus 1. 2.5 and 1.5 both round to 2 and give 5, while
    // 3.5 rounds to 4 and gives 9.
    const std::array<std::pair<float, int>, 5> widths = {
        {{0.0f, 1}, {0.4f, 1}, {2.5f, 5}, {3.5f, 9}, {1.5f, 5}}};
    for (const auto& [radius, width] : widths) {
        machine.fillBox({0, 0}, {319, 199}, 0);
        machine.drawCircle({100, 100}, radius, 2);
        const PixelSet circle = pixelsOf(2);
        int left = 320, right = -1;
        for (const auto& [x, y] : circle) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_EQ(right - left + 1, width) << "radius " << radius;
    }
}

TEST_F(DrawingTest, ACircleOffTheScreenDrawsOnlyItsPointsOnTheScreen) {
    machine.drawCircle({0, 0}, 10, 2);
    for (const auto& [x, y] : pixelsOf(2)) {
        EXPECT_TRUE(x >= 0 && y >= 0);
    }
    EXPECT_TRUE(pixelsOf(2).count({10, 0}));
    EXPECT_TRUE(pixelsOf(2).count({0, 8}));  // the scaled height of 10
    // This rounds to 32767, the largest radius accepted. Its outline passes far outside the screen
    // on every side, so nothing is drawn.
    machine.drawCircle({160, 100}, 32767.4f, 3);
    EXPECT_TRUE(pixelsOf(3).empty());
}

TEST_F(DrawingTest, ANegativeOrTooLargeRadiusIsRefused) {
    // -0.4 would round to 0 but is refused for its sign, and 32767.5 would round to 32768, one
    // past the limit.
    for (const float radius : {-1.0f, -0.4f, 32767.5f, 40000.0f, 1e30f}) {
        EXPECT_FATAL(machine.drawCircle({160, 100}, radius, 2), ErrorMessage::IllegalFunctionCall);
    }
    EXPECT_EQ(countPixels(2), 0);
}

// Flood fills

// The 4-connected region of pixels not of `border` around the start, found pixel by pixel.
PixelSet referenceRegion(const Pixels& pixels, int x, int y, std::uint8_t border) {
    PixelSet region;
    std::queue<std::pair<int, int>> pending;
    pending.push({x, y});
    while (!pending.empty()) {
        const auto [px, py] = pending.front();
        pending.pop();
        // The order matters: the bounds are tested before the pixel is indexed, and only a pixel
        // that passes both tests is inserted. A failed insertion means it was visited already,
        // which is what ends the search.
        if (px < 0 || px >= surfaceWidth || py < 0 || py >= surfaceHeight ||
            pixels[px + surfaceWidth * py] == border || !region.insert({px, py}).second) {
            continue;
        }
        pending.push({px - 1, py});
        pending.push({px + 1, py});
        pending.push({px, py - 1});
        pending.push({px, py + 1});
    }
    return region;
}

TEST_F(DrawingTest, AFillStartedOnTheBorderColourOrOffTheScreenChangesNothing) {
    machine.drawBox({10, 10}, {50, 40}, 5);
    const Pixels before = snapshot();
    // The start lies on the box's left side, which is the border colour. The next two lie off the
    // screen. All three leave the surface alone, and the last point moves nevertheless.
    machine.floodFill({10, 20}, 7, 5);
    expectLastPoint(10, 20);
    machine.floodFill({-1, 20}, 7, 5);
    machine.floodFill({20, 200}, 7, 5);
    expectLastPoint(20, 200);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DrawingTest, AFillInsideAnOutlineFillsUpToItAndKeepsIt) {
    machine.drawBox({10, 10}, {50, 40}, 5);
    machine.floodFill({20, 20}, 7, 5);
    for (int y = 0; y < surfaceHeight; ++y) {
        for (int x = 0; x < surfaceWidth; ++x) {
            const bool inside = x > 10 && x < 50 && y > 10 && y < 40;
            const bool outline = !inside && x >= 10 && x <= 50 && y >= 10 && y <= 40;
            ASSERT_EQ(machine.pixel(x, y), inside ? 7 : outline ? 5 : 0) << x << ", " << y;
        }
    }
    expectLastPoint(20, 20);
}

TEST_F(DrawingTest, ADiagonalBorderClosesTheFillOff) {
    // The line's pixels touch only at their corners. A fill that moved diagonally would slip
    // between them; one that moves only sideways, up and down cannot.
    machine.drawLine({0, 50}, {50, 0}, 5);
    machine.floodFill({0, 0}, 7, 5);
    for (int y = 0; y <= 60; ++y) {
        for (int x = 0; x <= 60; ++x) {
            const std::uint8_t want = x + y < 50 ? 7 : x + y == 50 ? 5 : 0;
            ASSERT_EQ(machine.pixel(x, y), want) << x << ", " << y;
        }
    }
}

TEST_F(DrawingTest, AFillOfAnEmptyScreenReachesEveryPixel) {
    // No pixel has the border colour 5, so only the screen's edges stop the fill.
    machine.floodFill({160, 100}, 9, 5);
    EXPECT_EQ(countPixels(9), surfaceBytes);
}

TEST_F(DrawingTest, AFillReachesTheSameRegionAsAPixelByPixelSearch) {
    // Scenes without the fill colour in them, where the span rule cannot block anything.
    std::uint32_t state = 12345;
    auto next = [&state] {
        // A fixed seed and unsigned wrap-around give the same scenes on every run. The upper bits
        // are used because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int scene = 0; scene < 6; ++scene) {
        machine.fillBox({0, 0}, {319, 199}, 0);
        const unsigned density = 25 + 5 * scene;  // percent of border pixels
        for (int y = 0; y < surfaceHeight; ++y) {
            for (int x = 0; x < surfaceWidth; ++x) {
                if (next() % 100 < density) {
                    machine.plotPoint({x, y}, 5);
                }
            }
        }
        machine.drawCircle({150, 90}, 50.0f + scene, 5);
        const Pixels before = snapshot();
        const int startX = 150, startY = 90;
        // A start on the border would make the fill do nothing, so it is opened first. The
        // reference then needs a new snapshot, taken before the fill changes the surface.
        if (before[startX + surfaceWidth * startY] == 5) {
            machine.plotPoint({startX, startY}, 0);
        }
        const PixelSet region = referenceRegion(snapshot(), startX, startY, 5);
        machine.floodFill({startX, startY}, 7, 5);
        ASSERT_EQ(pixelsOf(7), region) << "scene " << scene;
    }
}

TEST_F(DrawingTest, TheFillsQueueHoldsTheMostSpansAScreenCanHave) {
    // Border on every odd column below row 0: 160 spans on each of 199 rows, all reached.
    for (int x = 1; x < surfaceWidth; x += 2) {
        machine.drawLine({x, 1}, {x, 199}, 5);
    }
    machine.floodFill({0, 0}, 7, 5);
    // Row 0 is free for its whole width and joins the 160 even columns, each giving a span one
    // pixel wide in the 199 rows below.
    EXPECT_EQ(countPixels(7), 320 + 160 * 199);
    // And snaking: one path through every row, its spans found in both directions.
    machine.fillBox({0, 0}, {319, 199}, 0);
    for (int y = 1; y < surfaceHeight; y += 2) {
        // Each odd row is a wall with one gap, at column 0 for rows 1, 5, 9 and at column 319 for
        // rows 3, 7, 11 and so on. The fill must cross every even row to get on, giving 100 full
        // rows and 100 gaps.
        machine.drawLine({y % 4 == 1 ? 1 : 0, y}, {y % 4 == 1 ? 319 : 318, y}, 5);
    }
    machine.floodFill({0, 0}, 7, 5);
    EXPECT_EQ(countPixels(7), 320 * 100 + 100);
}

TEST_F(DrawingTest, AWholeRunAlreadyOfTheFillColourBlocksTheFill) {
    machine.drawBox({10, 10}, {50, 40}, 5);
    // This run takes the whole inner width, columns 11 to 49. The fill takes it for finished work
    // and stops there, so the rows below keep colour 0.
    machine.drawLine({11, 25}, {49, 25}, 7);
    machine.floodFill({20, 15}, 7, 5);
    EXPECT_EQ(machine.pixel(30, 24), 7);
    EXPECT_EQ(machine.pixel(30, 26), 0);
    EXPECT_EQ(machine.pixel(49, 39), 0);
}

TEST_F(DrawingTest, ARunOnlyPartlyOfTheFillColourDoesNotBlock) {
    machine.drawBox({10, 10}, {50, 40}, 5);
    // One pixel shorter than the inner width: (49, 25) is still 0, so the run counts as unfilled
    // and the fill passes on to all 39 × 29 inner pixels.
    machine.drawLine({11, 25}, {48, 25}, 7);
    machine.floodFill({20, 15}, 7, 5);
    EXPECT_EQ(machine.pixel(30, 26), 7);
    EXPECT_EQ(machine.pixel(49, 39), 7);
    EXPECT_EQ(countPixels(7), 39 * 29);
}

TEST_F(DrawingTest, TheStartSpanSearchesBothWaysEvenWhenItWasFilledAlready) {
    machine.drawBox({10, 10}, {50, 40}, 5);
    machine.drawLine({11, 25}, {49, 25}, 7);
    // The start lies on the run that would block a fill arriving from above or below. Being the
    // start, it spreads to both sides.
    machine.floodFill({20, 25}, 7, 5);
    EXPECT_EQ(countPixels(7), 39 * 29);
}

TEST_F(DrawingTest, AFillInTheBorderColourFillsItsRegionAndEnds) {
    machine.drawBox({10, 10}, {50, 40}, 5);
    // Filled pixels turn into border at once here, so the fill must still cover the region and
    // come to an end. The count includes the outline: 41 × 31.
    machine.floodFill({20, 20}, 5, 5);
    EXPECT_EQ(countPixels(5), 41 * 31);
    EXPECT_EQ(machine.pixel(9, 9), 0);
}

TEST_F(DrawingTest, DrawingAndFillingAllocateNothing) {
    // The results are not read back in this test, because building a PixelSet allocates and would
    // be counted.
    AllocationCounter counter;
    machine.drawBox({100, 40}, {200, 140}, 104);
    machine.drawCircle({150, 90}, 50, 44);
    machine.floodFill({150, 90}, 14, 44);
    machine.fillBox({0, 0}, {5, 199}, 3);
    machine.drawLine({0, 199}, {319, 0}, 4);
    machine.plotPoint({120, 60}, 41);
    machine.turtleDraw("c41r5d3");
    // Nothing drawn above has colour 200, so this fill has no border to stop at and runs over the
    // whole screen.
    machine.floodFill({300, 10}, 9, 200);
    EXPECT_EQ(counter.count(), 0u);
}

// Turtle

TEST_F(DrawingTest, ATurtleCapStartsAtTheLastPoint) {
    machine.plotPoint({120, 60}, 41);
    machine.turtleDraw("c41r5");
    // Five steps give six pixels, since the line includes the point the pen starts from.
    EXPECT_EQ(pixelsOf(41),
              (PixelSet{{120, 60}, {121, 60}, {122, 60}, {123, 60}, {124, 60}, {125, 60}}));
    expectLastPoint(125, 60);
}

TEST_F(DrawingTest, BlanksAndTabsAreSkippedAndLettersCountInEitherCase) {
    machine.plotPoint({100, 40}, 15);
    machine.turtleDraw("C105r100");
    const Pixels plain = snapshot();
    // The variants put blanks and tabs between a letter and its number and even between digits,
    // and add plus signs. All must draw the same surface as the plain spelling.
    const std::array<std::string, 4> spellings = {"C 105r100", "c105R100", "\tC  1 05 r 100 ",
                                                  "C+ 105r+ 100"};
    for (const std::string& spelling : spellings) {
        machine.fillBox({0, 0}, {319, 199}, 0);
        // Puts the pen back at (100, 40), as both the clearing and the previous string moved it.
        machine.plotPoint({100, 40}, 15);
        machine.turtleDraw(spelling);
        EXPECT_EQ(snapshot(), plain) << spelling;
        expectLastPoint(200, 40);
    }
    PixelSet row;
    for (int x = 100; x <= 200; ++x) {
        row.insert({x, 40});
    }
    EXPECT_EQ(pixelsOf(105), row);
}

TEST_F(DrawingTest, EachMoveDrawsTheLineToThePensNewPlace) {
    // The places the pen passes through after (100, 100).
    struct MoveCase {
        const char* commands;
        std::vector<Point> places;
    };
    // A negative count reverses the move, so U-0007 goes 7 down, and a missing count is 1. Four
    // digits are accepted even when the pen ends far off the screen at column 10099.
    const std::array<MoveCase, 13> cases = {{
        {"C3R10", {{110, 100}}},
        {"C3L10", {{90, 100}}},
        {"C3D10", {{100, 110}}},
        {"C3U10", {{100, 90}}},
        {"C3E10", {{110, 90}}},
        {"C3F10", {{110, 110}}},
        {"C3G10", {{90, 110}}},
        {"C3H10", {{90, 90}}},
        {"C3R-7", {{93, 100}}},
        {"C3U-0007", {{100, 107}}},
        {"C3R", {{101, 100}}},
        {"C3E3F3D20", {{103, 97}, {106, 100}, {106, 120}}},
        {"C3R9999", {{10099, 100}}},
    }};
    Platform otherPlatform;
    // A second machine draws the same path with drawLine, so whole surfaces can be compared and a
    // stray pixel anywhere shows.
    Machine reference{otherPlatform};
    reference.setScreenMode(13);
    for (const MoveCase& move : cases) {
        machine.fillBox({0, 0}, {319, 199}, 0);
        // Places the pen without leaving a visible mark, as colour 0 is the cleared screen's.
        machine.plotPoint({100, 100}, 0);
        machine.turtleDraw(move.commands);
        const Point end = move.places.back();
        expectLastPoint(end.x.value(), end.y.value());
        reference.fillBox({0, 0}, {319, 199}, 0);
        Point pen{100, 100};
        for (const Point place : move.places) {
            reference.drawLine(pen, place, 3);
            pen = place;
        }
        EXPECT_EQ(machine.surface().pixels, reference.surface().pixels) << move.commands;
    }
}

TEST_F(DrawingTest, ThePenColourHoldsUntilAColourCommand) {
    machine.plotPoint({10, 10}, 0);
    machine.turtleDraw("C9R1");
    machine.turtleDraw("D1");
    machine.turtleDraw("C");  // a colour command with no number takes 1
    machine.turtleDraw("R1");
    machine.turtleDraw("C261D1");  // its low 8 bits
    // D1 still draws in 9 down to (11, 11), which R1 then overdraws in 1 on its way to (12, 11).
    // The last move starts by overdrawing (12, 11) in 5, so colour 1 keeps a single pixel.
    EXPECT_EQ(pixelsOf(9), (PixelSet{{10, 10}, {11, 10}}));
    EXPECT_EQ(pixelsOf(1), (PixelSet{{11, 11}}));
    EXPECT_EQ(pixelsOf(5), (PixelSet{{12, 11}, {12, 12}}));
}

TEST_F(DrawingTest, ATurtleStringWithAnotherCommandIsRefused) {
    // Unknown letters, a comma or semicolon, a fifth digit, a sign without digits and a number
    // without a letter are each refused, even after valid commands.
    for (const char* commands :
         {"C2X5", "C2M10,10", "C2BR5", "C2R12345", "C2R-", "C2;R5", "5R5", "C2R5 N"}) {
        EXPECT_FATAL(machine.turtleDraw(commands), ErrorMessage::IllegalFunctionCall);
    }
}

// Every drawing operation needs graphics mode.

TEST_F(DrawingTest, EveryDrawingOperationIsRefusedInTextMode) {
    // The arguments below are acceptable in graphics mode, so the mode alone causes each refusal.
    machine.setScreenMode(0);
    EXPECT_FATAL(machine.plotPoint({1, 1}, 2), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.drawLine({1, 1}, {5, 5}, 2), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.drawBox({1, 1}, {5, 5}, 2), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.fillBox({1, 1}, {5, 5}, 2), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.drawCircle({50, 50}, 5, 2), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.floodFill({50, 50}, 2, 3), ErrorMessage::IllegalFunctionCall);
    EXPECT_FATAL(machine.turtleDraw("C2R5"), ErrorMessage::IllegalFunctionCall);
}

}  // namespace
}  // namespace pinwheel::testing
