// Circles: a midpoint walk of one octant, mirrored into eight, with the vertical distances scaled
// so that the circle looks round on a 4:3 display of the 320 × 200 surface.

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr double largestRadius = 32'767;

// A vertical distance scaled for the pixel shape: about 0.832 of it, as 213/256 with rounding.
constexpr int scaledHeight(int distance) {
    return (213 * distance + 128) / 256;
}

}  // namespace

void Machine::drawCircle(Point centre, float radius, std::optional<Colour> colour, Caller caller) {
    OperationScope scope(*this, Operation::DrawCircle, caller);
    requireGraphicsMode();
    const double rounded = roundHalfEven(radius);
    if (!(radius >= 0.0f) || rounded > largestRadius) {  // also refuses a radius that is NaN
        fail(ErrorMessage::IllegalFunctionCall);
    }
    const int r = static_cast<int>(rounded);
    const int cx = centre.x.value();
    const int cy = centre.y.value();
    const std::uint8_t index = currentColour(colour);
    std::int64_t drawn = 0;
    auto plot = [&](int x, int y) { drawn += setPixel(x, y, index) ? 1 : 0; };
    int x = 0;
    int y = r;
    int decision = 1 - r;
    for (;;) {
        const int sx = scaledHeight(x);
        const int sy = scaledHeight(y);
        plot(cx + x, cy + sy);
        plot(cx - x, cy + sy);
        plot(cx + x, cy - sy);
        plot(cx - x, cy - sy);
        plot(cx + y, cy + sx);
        plot(cx - y, cy + sx);
        plot(cx + y, cy - sx);
        plot(cx - y, cy - sx);
        if (x >= y) {
            break;
        }
        if (decision >= 0) {
            decision += 2 * (x - y) + 5;
            --y;
        } else {
            decision += 2 * x + 3;
        }
        ++x;
    }
    chargeUnits(Operation::DrawCircle, drawn);
    lastX_ = cx;
    lastY_ = cy;
}

}  // namespace pinwheel
