#pragma once

// The split of a line typed at the keyboard into the items wanted: items separated by commas,
// texts plain or in double quotes, numbers by the number rule of the text record files.

#include <span>
#include <string_view>

#include "machine/machine.h"

namespace pinwheel {

enum class LineSplit { Accepted, Refused };

// Fills `items` (their kinds say what is wanted) from `line`. Refused when the line holds fewer
// or more items than wanted, when anything but blanks follows a quoted text or a number before
// the next comma, or when a number is too large for single precision. An empty line holds one
// empty item.
LineSplit splitLine(std::string_view line, std::span<LineItem> items);

}  // namespace pinwheel
