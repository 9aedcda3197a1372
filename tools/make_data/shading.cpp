/*
 * Works out shapes and light for small pictures, one point at a time. Every brightness ends in
 * lightOn, which compares a surface normal with one fixed light direction; planeLight and
 * domeLight find the normal for a flat facet and for a dome. lightOnGem uses insideConvex to pick
 * the facet that holds the point, and rampStep turns a light value into a colour step. Nothing
 * here keeps state between calls.
 */
#include "shading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pinwheel::data {

namespace {

// Towards the light: left, up and out of the screen.
constexpr Vec3 lightDirection{-0.55, -0.75, 1.0};
constexpr double insideTolerance = 1e-9;

Vec3 normalised(Vec3 v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// Pixel distances as they look: vertical ones stretched by the pixel aspect.
Vec3 onScreen(Vec3 v) {
    return {v.x, v.y * pixelAspect, v.z};
}

double cross(Vec2 origin, Vec2 a, Vec2 b) {
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

}  // namespace

Vec2 onScreenCircle(Vec2 centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x + radius * std::sin(radians),
            centre.y - radius * std::cos(radians) / pixelAspect};
}

double lightOn(Vec3 normal) {
    const Vec3 n = normalised(normal);
    const Vec3 l = normalised(lightDirection);
    // Both vectors have length 1, so this is the cosine of the angle between them. A normal of (0,
    // 0, 1) gives 1 / 1.366, about 0.73.
    return n.x * l.x + n.y * l.y + n.z * l.z;
}

double planeLight(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 u = onScreen({b.x - a.x, b.y - a.y, b.z - a.z});
    const Vec3 v = onScreen({c.x - a.x, c.y - a.y, c.z - a.z});
    Vec3 normal{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    // The cross product points either way depending on the order of the points; turning it to the
    // viewer makes that order unimportant.
    if (normal.z < 0) {
        normal = {-normal.x, -normal.y, -normal.z};
    }
    return lightOn(normal);
}

bool insideConvex(std::span<const Vec2> polygon, Vec2 point) {
    bool anyPositive = false;
    bool anyNegative = false;
    int edges = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[(i + 1) % polygon.size()];
        if (a.x == b.x && a.y == b.y) {
            continue;  // a collapsed edge of a pointed facet
        }
        ++edges;
        const double side = cross(a, b, point);
        anyPositive = anyPositive || side > insideTolerance;
        anyNegative = anyNegative || side < -insideTolerance;
    }
    // The point is inside when no two edges see it on opposite sides, whichever way round the
    // polygon runs. A pointed gem's table has no edges left, and without the count it would hold
    // every point.
    return edges >= 3 && !(anyPositive && anyNegative);
}

bool insidePolygon(std::span<const Vec2> polygon, Vec2 point) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[j];
        // The edge must cross the point's row, which also keeps level edges out of the division.
        // Each crossing to the right flips the answer.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

int rampStep(double light, double darkest, double brightest, int steps) {
    const double share = (light - darkest) / (brightest - darkest);
    // For a range of 0.3 to 1.05 and 3 steps, a light of 0.73 gives 0.57 * 3 = 1.7, so step 1.
    const int step = static_cast<int>(std::floor(share * steps));
    return std::clamp(step, 0, steps - 1);
}

std::vector<Vec2> shrunkTowards(std::span<const Vec2> girdle, Vec2 centre, double scale) {
    std::vector<Vec2> table;
    table.reserve(girdle.size());
    for (const Vec2 point : girdle) {
        table.push_back(
            {centre.x + (point.x - centre.x) * scale, centre.y + (point.y - centre.y) * scale});
    }
    return table;
}

std::optional<double> lightOnGem(const CutGem& gem, Vec2 point) {
    const std::size_t count = gem.girdle.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t next = (i + 1) % count;
        const std::array<Vec2, 4> facet = {gem.girdle[i], gem.girdle[next], gem.table[next],
                                           gem.table[i]};
        if (insideConvex(facet, point)) {
            const Vec3 a{gem.girdle[i].x, gem.girdle[i].y, 0.0};
            const Vec3 b{gem.girdle[next].x, gem.girdle[next].y, 0.0};
            const Vec3 c{gem.table[i].x, gem.table[i].y, gem.height};
            return planeLight(a, b, c);
        }
    }
    if (insideConvex(gem.table, point)) {
        return lightOn({0.0, 0.0, 1.0});
    }
    return std::nullopt;
}

std::optional<double> domeLight(Vec2 centre, double rx, double ry, Vec2 point) {
    const double nx = (point.x - centre.x) / rx;
    const double ny = (point.y - centre.y) / ry;
    const double outward = nx * nx + ny * ny;
    if (outward > 1.0) {
        return std::nullopt;
    }
    // A point on the unit sphere is its own normal, and outward is at most 1 here, so the root is
    // real.
    return lightOn({nx, ny, std::sqrt(1.0 - outward)});
}

}  // namespace pinwheel::data
