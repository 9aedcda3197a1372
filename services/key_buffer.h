#pragma once

// The keys pressed and not yet read, oldest first. It holds 15; a key pressed while it is full
// is dropped.

#include "platform/key_queue.h"

namespace pinwheel {

using KeyBuffer = KeyQueue<15>;

}  // namespace pinwheel
