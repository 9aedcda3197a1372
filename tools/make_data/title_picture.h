#pragma once

// The title picture the logo program shows, "card6.spr" … "card10.spr" in the colours of
// "palette2.pal": PINWHEEL in large bevelled letters over a night sky, a big pinwheel on a
// hill, a few tiles of the game, and "Press SPACE".

#include "machine/machine.h"

namespace pinwheel::data {

// Draws in the colours of the title palette, which must be set.
void makeTitlePicture(Machine& machine);

}  // namespace pinwheel::data
