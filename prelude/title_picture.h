#pragma once

// The title picture: five cards of 320 × 40 pixels, one under the other, in the colours of
// "palette2.pal", shown until the space bar.

#include "machine/machine.h"

namespace pinwheel::prelude {

// Clears the screen, loads the title palette and the five cards, and waits for the space bar;
// every other key is read and dropped.
void showTitlePicture(Machine& machine);

}  // namespace pinwheel::prelude
