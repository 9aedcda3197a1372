#pragma once

// The logo program: an animated logo in the default palette, two tones, then the title picture
// in the colours of "palette2.pal" until the space bar.

#include "machine/machine.h"

namespace pinwheel::prelude {

// The name the logo program's part of a run's recording goes under.
inline constexpr std::string_view programName = "prelude";

// The program's steps, in order, on a machine of its own.
void playPrelude(Machine& machine);

// The whole program on `platform`: a fresh machine, the steps, the orderly end; its exit status.
int runPrelude(Platform& platform);

}  // namespace pinwheel::prelude
