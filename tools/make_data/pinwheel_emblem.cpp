#include "pinwheel_emblem.h"

#include <cmath>

#include "sketch.h"

namespace pinwheel::data {

namespace {

constexpr int bladeCount = 4;
constexpr double bladeDegrees = 360.0 / bladeCount;
// Each blade is half of a quarter of a folded square: from the hub out to its corner (the tip)
// and back along the square's edge to the edge's middle. The fold's curl fills part of the
// other half.
constexpr double edgeMiddleShare = 0.7071;
constexpr double curlShare = 0.42;
constexpr double curlDegrees = 80.0;
constexpr double hubShare = 0.16;
constexpr int edgeRoom = 2;

// The colour of the emblem at `point`, or empty.
int pinwheelColour(Vec2 centre, const PinwheelLook& look, Vec2 point) {
    const double hubRadius = std::max(1.6, look.radius * hubShare);
    if (const std::optional<double> light =
            domeLight(centre, hubRadius, hubRadius / pixelAspect, point)) {
        return *light > 0.75 ? look.hubLight : look.hubDark;
    }
    for (int blade = 0; blade < bladeCount; ++blade) {
        const double degrees = look.turnDegrees + bladeDegrees * blade;
        const Vec2 tip = onScreenCircle(centre, look.radius, degrees);
        const Vec2 edgeMiddle =
            onScreenCircle(centre, look.radius * edgeMiddleShare, degrees + bladeDegrees / 2);
        const Vec2 curlEnd = onScreenCircle(centre, look.radius * curlShare, degrees + curlDegrees);
        // The blade bends along the line from the hub to the middle of its outer edge: the half
        // at the tip faces the light, the other half less so, and the curl is in shadow.
        const Vec2 bend{(tip.x + edgeMiddle.x) / 2, (tip.y + edgeMiddle.y) / 2};
        const Ramp& ramp = look.bladeRamps[static_cast<std::size_t>(blade)];
        const std::array<Vec2, 3> litHalf = {centre, tip, bend};
        const std::array<Vec2, 3> otherHalf = {centre, bend, edgeMiddle};
        const std::array<Vec2, 3> curl = {centre, edgeMiddle, curlEnd};
        if (insideConvex(litHalf, point)) {
            return ramp.at(gemLight);
        }
        if (insideConvex(otherHalf, point)) {
            return ramp.at(gemMid);
        }
        if (insideConvex(curl, point)) {
            return ramp.at(gemShadow);
        }
    }
    return Sketch::empty;
}

}  // namespace

void drawPinwheel(Machine& machine, Vec2 centre, const PinwheelLook& look) {
    const int left = static_cast<int>(std::floor(centre.x - look.radius)) - edgeRoom;
    const int top = static_cast<int>(std::floor(centre.y - look.radius / pixelAspect)) - edgeRoom;
    const int size = static_cast<int>(std::ceil(2 * look.radius)) + 2 * edgeRoom + 1;
    Sketch sketch(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int colour = pinwheelColour(centre, look, pixelCentre(left + x, top + y));
            if (colour != Sketch::empty) {
                sketch.set(x, y, colour);
            }
        }
    }
    sketch.addOutline(look.outline, Neighbours::Four);
    plotSketch(machine, sketch, left, top);
}

}  // namespace pinwheel::data
