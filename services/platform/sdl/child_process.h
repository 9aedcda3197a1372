#pragma once

// Starting a child program as a process of its own: the executable of that name beside this
// program's own, started directly (no shell, no search of the path) in the same current
// directory, and waited for.

#include <string_view>

#include "platform/platform.h"

namespace pinwheel::sdl {

ChildStart runExecutableBesideThisOne(std::string_view name);

}  // namespace pinwheel::sdl
