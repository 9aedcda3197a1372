#pragma once

// The game's emblem, a paper pinwheel of four folded blades in the four tile colours around a
// round hub: small in the side panel of the backdrop, large on the title picture.

#include <array>

#include "colour_plan.h"
#include "machine/machine.h"
#include "shading.h"

namespace pinwheel::data {

struct PinwheelLook {
    double radius = 10.0;            // from the hub to a blade's tip, in pixel widths
    double turnDegrees = 20.0;       // where the first blade points, clockwise from straight up
    std::array<Ramp, 4> bladeRamps;  // tile ramps: their gem shadow, mid and light steps are used
    int outline = 0;
    int hubDark = 0;
    int hubLight = 0;
};

void drawPinwheel(Machine& machine, Vec2 centre, const PinwheelLook& look);

}  // namespace pinwheel::data
