#pragma once

// The animated logo, phase by phase: a grid over a dark-blue box, a light-yellow circle, a
// chevron emblem, the mark "ZEB" and a sparkle, all in the default palette of mode 13, paced by
// pauses of about a second that a key press cuts short; then two tones and a wait for any key.

#include "machine/machine.h"

namespace pinwheel::prelude {

// Mode 13 with the default palette, the cleared screen, white text.
void playOpening(Machine& machine);
// The 5 × 5 grid of row and column lines over the box.
void drawGrid(Machine& machine);
// The circle over the middle of the grid, filled light yellow.
void drawFilledCircle(Machine& machine);
// The chevron emblem in the circle: outer chevron, inner chevron, the band between them.
void drawEmblem(Machine& machine);
// The three letters of the mark, in three greys, through the bottom of the grid.
void printMark(Machine& machine);
// The four short lines of the sparkle at the grid's upper right.
void drawSparkle(Machine& machine);
// Two tones, then a wait for any key (the key is consumed).
void soundTonesAndWaitForKey(Machine& machine);

}  // namespace pinwheel::prelude
