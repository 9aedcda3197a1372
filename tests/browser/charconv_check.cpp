// Prints the floating-point std::to_chars and std::from_chars results the services use for a
// table of values, one per line. Built natively (the standard library's own conversions) and for
// the web page (the forms services/platform/web/libcxx_gaps.h fills in), the two outputs must be
// the same.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The size must match the list: a shorter list would leave zeros at the end and a longer one would
// not compile. The two zeros differ only in sign, and 5e-324 is the smallest double above zero.
constexpr std::array<double, 29> values = {
    0.0,      -0.0,     1.0,    -1.0,     0.1,     1.5,   3.25e-5,   123456789.0, 1e20,    1e21,
    1e22,     1e23,     1e-7,   2.5e-300, 1.7e308, 100.0, 1234.5678, 0.3,         2.0 / 3, 1e15,
    123456.0, 0.000123, 5e-324, 12345e10, 65536.0, 1e16,  9.5,       -24000,      4.0e-3,
};

void print(const char* what, char* first, std::to_chars_result result) {
    if (result.ec != std::errc{}) {
        std::printf("%s error\n", what);
        return;
    }
    // to_chars writes no terminating zero, so the text is cut at result.ptr before printf sees it.
    std::printf("%s %s\n", what, std::string(first, result.ptr).c_str());
}

void printFloat(const char* what, std::string_view text) {
    // from_chars leaves the value alone when it fails, so a rejected text prints -1; "x1" also
    // prints used 0.
    float value = -1.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::printf("%s %s -> %s %.9g used %d\n", what, std::string(text).c_str(),
                error == std::errc{}                      ? "ok"
                : error == std::errc::result_out_of_range ? "out of range"
                                                          : "invalid",
                static_cast<double>(value), static_cast<int>(end - text.data()));
}

}  // namespace

int main() {
    std::array<char, 512> buffer{};
    char* const first = buffer.data();
    char* const last = buffer.data() + buffer.size();
    for (const double value : values) {
        std::printf("value %.17g\n", value);
        print(" shortest", first, std::to_chars(first, last, value));
        print(" shortest single", first, std::to_chars(first, last, static_cast<float>(value)));
        // Only whole values get the shortest fixed form, so 1e23 passes and 9.5 does not. 1.7e308
        // needs 309 digits here, within the 512 bytes.
        if (value == std::trunc(value)) {
            print(" fixed", first, std::to_chars(first, last, value, std::chars_format::fixed));
            print(" fixed single", first,
                  std::to_chars(first, last, static_cast<float>(value), std::chars_format::fixed));
        }
        print(" scientific 6", first,
              std::to_chars(first, last, value, std::chars_format::scientific, 6));
        print(" fixed 0", first, std::to_chars(first, last, value, std::chars_format::fixed, 0));
    }
    // Among these, 0.34028235e39 is the largest single, 0.1e39 still fits, 0.1e40 is too large and
    // 0.1e-50 too small.
    for (const char* text :
         {"0.5e1", "0.123e-2", "0.1e39", "0.1e-50", "0.34028235e39", "0.7e-45", "x1", "0.1e40"}) {
        printFloat("read", text);
    }
    return 0;
}
