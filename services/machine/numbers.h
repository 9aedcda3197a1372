#pragma once

// The two roundings the system uses, and the whole-number arguments built on them.
//
// Programs keep their numbers as 32-bit floats. Wherever a service needs a whole number from one
// (coordinates, colours, palette values, tone durations) it takes the nearest, halves to the even
// neighbour; the digit fields of formatted printing round halves away from zero.

#include <cmath>
#include <concepts>
#include <cstdint>

namespace pinwheel {

// Nearest whole number, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0.
inline double roundHalfEven(double value) {
    return std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
}

// Nearest whole number, halves away from zero: 2.5 gives 3, -2.5 gives -3.
inline double roundHalfAwayFromZero(double value) {
    return std::round(value);
}

// The low 16 bits of a whole number, read as a signed 16-bit number.
constexpr std::int16_t lowSigned16(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// A whole value taken from what a program passes: an integer as it is, a float rounded halves to
// even. Only its low bits are ever used, so a float beyond the 64-bit range gives its value
// modulo 2^64, exactly (1e20 keeps the low bits of 100000000000000000000).
template <typename Number>
requires std::integral<Number> || std::floating_point<Number>
constexpr std::int64_t wholeFrom(Number value) {
    if constexpr (std::integral<Number>) {
        return static_cast<std::int64_t>(value);
    } else {
        constexpr double twoToThe63 = 9'223'372'036'854'775'808.0;
        constexpr double twoToThe64 = 2 * twoToThe63;
        double rounded = roundHalfEven(static_cast<double>(value));
        if (!std::isfinite(rounded)) {
            return 0;
        }
        if (rounded >= twoToThe63 || rounded < -twoToThe63) {
            // Such a double is a whole multiple of 2^11, so the remainder and the sum are exact.
            rounded = std::fmod(rounded, twoToThe64);
            if (rounded < 0) {
                rounded += twoToThe64;
            }
            if (rounded >= twoToThe63) {
                rounded -= twoToThe64;
            }
        }
        return static_cast<std::int64_t>(rounded);
    }
}

// A screen coordinate: a signed 16-bit whole number, from an integer or a float.
class Coordinate {
  public:
    template <typename Number>
    requires std::integral<Number> || std::floating_point<Number>
    constexpr Coordinate(Number value) : value_(lowSigned16(wholeFrom(value))) {}

    constexpr int value() const { return value_; }

  private:
    std::int16_t value_;
};

struct Point {
    Coordinate x;
    Coordinate y;
};

// A colour argument: any whole number; its low 8 bits are the palette index drawn.
class Colour {
  public:
    template <typename Number>
    requires std::integral<Number> || std::floating_point<Number>
    constexpr Colour(Number value) : index_(static_cast<std::uint8_t>(wholeFrom(value) & 0xFF)) {}

    constexpr std::uint8_t index() const { return index_; }

  private:
    std::uint8_t index_;
};

}  // namespace pinwheel
