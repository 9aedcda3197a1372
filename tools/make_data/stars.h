#pragma once

// The stars that fly along removed lines, one per chain stage: "star1.spr" … "star5.spr" with
// their masks "star1.spm" … "star5.spm". Each stage's star is larger and brighter than the last;
// the later ones send out rays and sparkles. A star is 0 where it is transparent, and its mask
// is 0 where the star is opaque and 255 where it is transparent.

#include "machine/machine.h"

namespace pinwheel::data {

void makeStars(Machine& machine);

}  // namespace pinwheel::data
