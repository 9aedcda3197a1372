#pragma once

// What Emscripten 3.1.6's C++ library (libc++ 14) lacks of C++20 and the services use. The web
// build includes this header first in every source of the programs.
//
// std::bit_cast, on the compiler's own.
//
// std::to_chars and std::from_chars for floating-point numbers (it has them for integers only):
// the forms the services use, on top of the C library's printf and strtod,
// with the standard's results: the shortest form that reads back to the same value (fixed or
// exponent form, whichever is shorter, fixed on a tie), and printf's forms for a given precision.

#include <bit>
#include <charconv>
#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <typename To, typename From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#ifndef __cpp_lib_to_chars

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

namespace floating_charconv {

// The most significant digits needed to read back a float and a double.
constexpr int floatDigits = 9;
constexpr int doubleDigits = 17;

inline bool readsBack(const char* text, float value) {
    return std::strtof(text, nullptr) == value;
}
inline bool readsBack(const char* text, double value) {
    return std::strtod(text, nullptr) == value;
}

// The shortest significant digits of a finite, non-zero |value| and its decimal exponent:
// value = 0.d1d2d3… × 10^(exponent + 1), that is d1.d2d3… × 10^exponent.
template <typename Floating>
void shortestDigits(Floating value, int mostDigits, std::string& digits, int& exponent) {
    char text[64];
    for (int count = 1; count <= mostDigits; ++count) {
        std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
        if (count == mostDigits || readsBack(text, value)) {
            break;
        }
    }
    const char* mark = std::strchr(text, 'e');
    exponent = std::atoi(mark + 1);
    digits.clear();
    for (const char* at = text; at != mark; ++at) {
        if (*at >= '0' && *at <= '9') {
            digits += *at;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
}

inline std::string fixedForm(const std::string& digits, int exponent) {
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (exponent + 1 >= count) {
        return digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    }
    return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<std::size_t>(exponent + 1));
}

inline std::string exponentForm(const std::string& digits, int exponent) {
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) {
        text += "." + digits.substr(1);
    }
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + power;
}

inline to_chars_result put(char* first, char* last, const std::string& text) {
    if (static_cast<std::size_t>(last - first) < text.size()) {
        return {last, errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc{}};
}

template <typename Floating>
to_chars_result shortest(char* first, char* last, Floating value, int mostDigits, bool fixedOnly) {
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        return put(first, last, sign + "nan");
    }
    if (std::isinf(value)) {
        return put(first, last, sign + "inf");
    }
    if (value == 0) {
        return put(first, last, sign + (fixedOnly ? "0" : "0"));
    }
    std::string digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), mostDigits, digits, exponent);
    std::string fixed = fixedForm(digits, exponent);
    if (exponent + 1 >= static_cast<int>(digits.size()) && value == std::trunc(value)) {
        // A whole number has as many digits in fixed form whatever they are, and of the forms
        // that read back, the standard takes the nearest: its exact digits.
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(std::fabs(value)));
        fixed = text;
    }
    if (fixedOnly) {
        return put(first, last, sign + fixed);
    }
    const std::string scientific = exponentForm(digits, exponent);
    return put(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
}

inline to_chars_result printed(char* first, char* last, const char* format, int precision,
                               double value) {
    char text[512];
    const int length = std::snprintf(text, sizeof text, format, precision, value);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) {
        return {last, errc::value_too_large};
    }
    return put(first, last, std::string(text, static_cast<std::size_t>(length)));
}

}  // namespace floating_charconv

inline to_chars_result to_chars(char* first, char* last, float value) {
    return floating_charconv::shortest(first, last, value, floating_charconv::floatDigits, false);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return floating_charconv::shortest(first, last, value, floating_charconv::doubleDigits, false);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return floating_charconv::shortest(first, last, value, floating_charconv::floatDigits,
                                       format == chars_format::fixed);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return floating_charconv::shortest(first, last, value, floating_charconv::doubleDigits,
                                       format == chars_format::fixed);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
    const char* printfFormat = format == chars_format::scientific ? "%.*e" : "%.*f";
    return floating_charconv::printed(first, last, printfFormat, precision, value);
}

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const float read = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) {
        return {first, errc::invalid_argument};
    }
    const char* past = first + (end - text.c_str());
    if (errno == ERANGE) {
        return {past, errc::result_out_of_range};
    }
    value = read;
    return {past, errc{}};
}

}  // namespace std

#endif
