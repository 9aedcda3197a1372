#pragma once

// Key scripts of the headless runner: lines "MS KEY [KEY ...]" whose keys are pressed in order
// at virtual millisecond MS. KEY is a key name (Up, Enter, F1, Ctrl+A …) or "text" in double
// quotes, typed character by character. Empty lines and lines starting with # are skipped.

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pinwheel::runner {

struct ScriptedKey {
    Nanoseconds at = 0;
    KeyPress key;
};

// A script that cannot be read; what() names the line and what is wrong with it.
class KeyScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::vector<ScriptedKey> readKeyScript(std::istream& script);

}  // namespace pinwheel::runner
