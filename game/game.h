#pragma once

#include "machine.h"

namespace pinwheel::game {

// The whole game on `platform`: a fresh machine, the start-up, the turns, the orderly end.
int runGame(Platform& platform);

}  // namespace pinwheel::game
