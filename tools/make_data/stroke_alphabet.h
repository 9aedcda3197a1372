#pragma once

// The alphabet of the big lettering: each letter as the centre lines of its strokes, in a grid of
// units 0..width across and 0..6 down (most letters are 4 units wide).

#include <span>
#include <vector>

#include "shading.h"

namespace pinwheel::data {

inline constexpr double letterUnitsHigh = 6.0;

struct StrokeLetter {
    char character = ' ';
    double width = 4.0;                      // in units
    std::vector<std::vector<Vec2>> strokes;  // polylines, in units
};

// The letter for A..Z, '!' or a blank; throws std::invalid_argument for any other character.
const StrokeLetter& strokeLetter(char character);

}  // namespace pinwheel::data
