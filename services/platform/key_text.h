#pragma once

// Keys as a line of text, "27.0 0.72": each key's character and scan code, in order. The child
// start hands keys across in this form, and a run's recording keeps the keys handed back in it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pinwheel {

std::string formatKeys(const KeyBuffer& keys);
// A line that is not a sound list reads as no keys at all (nothing), a list longer than the
// buffer as its first keys.
std::optional<KeyBuffer> parseKeys(std::string_view text);

}  // namespace pinwheel
