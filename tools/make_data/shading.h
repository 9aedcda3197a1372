#pragma once

// Light and shape for the pictures: points, the light that falls on a surface, and cut gems
// (an outline, a flat table raised inside it, sloped facets between them) that tiles, stars and
// emblems are made of. Coordinates are in pixels, the centre of pixel (x, y) at (x + 0.5, y + 0.5).

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace pinwheel::data {

// A pixel's height over its width on the 4:3 screen the 320 × 200 picture is shown on: shapes
// that are to look round or square are that much flatter in pixels.
inline constexpr double pixelAspect = 1.2;

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec2 pixelCentre(int x, int y) {
    return {x + 0.5, y + 0.5};
}

// The point at `radius` (in pixel widths) from `centre` in direction `degrees`, clockwise from
// straight up, flattened by the pixel aspect so that it looks right on the screen.
Vec2 onScreenCircle(Vec2 centre, double radius, double degrees);

// How brightly a surface facing `normal` is lit: the light comes from the upper left and in
// front. -1 (facing away) .. 1 (facing the light); a flat surface gets about 0.7.
double lightOn(Vec3 normal);
// The light on the plane through three points, seen from the front.
double planeLight(Vec3 a, Vec3 b, Vec3 c);

bool insideConvex(std::span<const Vec2> polygon, Vec2 point);
// Any simple polygon, by the even-odd rule.
bool insidePolygon(std::span<const Vec2> polygon, Vec2 point);

// Ordered 4 × 4 dithering between two steps of a ramp: whether pixel (x, y) takes the upper step
// when `sixteenths` (0..16) of the way from the lower to the upper.
inline bool ditherUp(int x, int y, int sixteenths) {
    constexpr std::array<std::array<int, 4>, 4> thresholds = {{
        {{0, 8, 2, 10}},
        {{12, 4, 14, 6}},
        {{3, 11, 1, 9}},
        {{15, 7, 13, 5}},
    }};
    return sixteenths >
           thresholds[static_cast<std::size_t>(y % 4)][static_cast<std::size_t>(x % 4)];
}

// The step 0..steps - 1 of a ramp for a light value: `darkest` or less gives 0, `brightest` or
// more the last step, evenly between.
int rampStep(double light, double darkest, double brightest, int steps);

// A cut gem seen from above. `table` has as many points as `girdle` (all the same point for a
// pointed gem); facet i runs from girdle edge i to table edge i, the table lies `height` above.
struct CutGem {
    std::vector<Vec2> girdle;
    std::vector<Vec2> table;
    double height = 1.0;
};

// The table: the girdle shrunk towards `centre` by `scale` (0 gives a point).
std::vector<Vec2> shrunkTowards(std::span<const Vec2> girdle, Vec2 centre, double scale);

// The light on the gem at `point`, or nothing where the point is outside it.
std::optional<double> lightOnGem(const CutGem& gem, Vec2 point);

// The light on a dome (half an ellipsoid) of radii `rx`, `ry` in pixels, or nothing outside it.
std::optional<double> domeLight(Vec2 centre, double rx, double ry, Vec2 point);

}  // namespace pinwheel::data
