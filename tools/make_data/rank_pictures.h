#pragma once

// The five rank pictures of the high-score table, "scout1.spr" … "scout5.spr": round badges of
// 44 × 36 pixels, each with its own rim and emblem (a crown, a rocket, a pinwheel, a pine tree
// in the snow, a lightning bolt), on black, so that they look the same put with XOR on the
// table's black screen as put with COPY in the picture choice.

#include "machine/machine.h"

namespace pinwheel::data {

void makeRankPictures(Machine& machine);

}  // namespace pinwheel::data
