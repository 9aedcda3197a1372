#pragma once

// Numbered file names: a stem, a number's decimal digits, an extension ("star" 3 ".spr").

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace pinwheel::game {

// The number's decimal digits: a whole number's digits alone ("star3.spr"), any other number as
// its shortest decimal form ("scout2.5.spr", "scout1e+30.spr": a file that is not there). A
// whole number's name is short enough to stay inside the string itself, so building one
// allocates nothing.
inline std::string numberedFileName(std::string_view stem, float number,
                                    std::string_view extension) {
    constexpr float largestPlainWhole = 1e7f;  // far beyond the programs' picture numbers
    std::string name(stem);
    if (std::floor(number) == number && std::fabs(number) < largestPlainWhole) {
        name += std::to_string(static_cast<int>(number));
    } else {
        std::array<char, 32> digits{};
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
        name.append(digits.data(), written.ptr);
    }
    name += extension;
    return name;
}

}  // namespace pinwheel::game
