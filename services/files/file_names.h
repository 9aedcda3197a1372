#pragma once

// What the file operations accept as a file name: the programs name their files themselves, so
// this only keeps out what the host could not open as given.

#include <cstddef>
#include <string_view>

namespace pinwheel {

inline constexpr std::size_t longestPathBytes = 4096;  // the host's own limit, terminator included

inline bool isUsableFileName(std::string_view name) {
    return !name.empty() && name.size() < longestPathBytes &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace pinwheel
