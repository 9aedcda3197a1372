#pragma once

// The reading rules for numbers and texts, over bytes held in memory: the items of a text record
// file, and the number rule that the keyboard line entry uses for its fields too. Nothing here
// touches a file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/fatal_error.h"

namespace pinwheel {

// A number read from the start of a field of text.
struct NumberField {
    float value = 0.0f;      // the nearest single-precision value; 0 when there is no number
    std::size_t length = 0;  // characters used: leading blanks, tabs and line feeds, and the
                             // number itself; 0 when the field does not begin with a number
    bool overflow = false;   // the number is too large for single precision (value is then 0)
};

// Reads a number from the start of `field`: blanks, tabs and line feeds are skipped, then an
// optional sign, digits, an optional decimal point with more digits, and an optional exponent (E,
// an optional sign, digits). The rest of the field is ignored. An empty field, or one that does
// not begin with a number, gives 0.
NumberField parseNumber(std::string_view field);

// Bytes being read, and the place reached in them. Code 26 ends the data: nothing from it on is
// read.
class ByteSource {
  public:
    static constexpr std::uint8_t endOfDataCode = 26;

    ByteSource() = default;
    explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    explicit ByteSource(std::string_view text)
        : bytes_(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}

    bool atEnd() const { return position_ >= bytes_.size() || bytes_[position_] == endOfDataCode; }
    // The next byte; only when not atEnd().
    std::uint8_t peek() const { return bytes_[position_]; }
    std::uint8_t take() { return bytes_[position_++]; }
    std::size_t position() const { return position_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// An item read as a number: its value, or the failure ("Input past end of file", "Overflow").
struct NumberItem {
    float value = 0.0f;
    std::optional<ErrorMessage> error;
};

// An item read as a text: its characters, or the failure ("Input past end of file").
struct TextItem {
    std::string text;
    std::optional<ErrorMessage> error;
};

// The next item of `source`, with the separator after it used up.
NumberItem readNumberItem(ByteSource& source);
TextItem readTextItem(ByteSource& source);

}  // namespace pinwheel
