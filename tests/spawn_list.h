#pragma once

// The argument or environment list posix_spawn takes: a pointer to each of `words`, which must
// outlive it, and a null pointer at the end.

#include <string>
#include <vector>

namespace pinwheel::testing {

inline std::vector<char*> spawnList(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace pinwheel::testing
