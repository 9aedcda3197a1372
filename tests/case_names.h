#pragma once

// Names for the cases of a parameterised test, which GoogleTest and ctest show and filter by
// (ctest -R, --gtest_filter): a case told in words, "a d-pad tap is one arrow", is named
// a_d_pad_tap_is_one_arrow, as a test's name may hold only letters, digits and underscores.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// Letters and digits as they are; every run of anything else one underscore, none at the ends.
inline std::string caseNameOf(std::string_view words) {
    std::string name;
    bool gap = false;
    for (const char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            if (gap && !name.empty()) {
                name += '_';
            }
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that have a `name` in words.
struct ByCaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseNameOf(info.param.name);
    }
};
