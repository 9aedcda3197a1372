#pragma once

// The SDL benches open the game's window, whose size and place the platform would write back into
// the player's settings at the end of a run: their settings go to a scratch folder instead.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace pinwheel::bench {

inline const bool settingsInScratch = [] {
    static const std::string folder =
        (std::filesystem::temp_directory_path() / "pinwheel-bench-settings").string();
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return true;
}();

}  // namespace pinwheel::bench
