// Reads items from arbitrary bytes, numbers and texts alternately, until the data ends; and reads
// a number from the whole input as one field.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "files/item_reader.h"

namespace {

using pinwheel::ByteSource;
using pinwheel::ErrorMessage;
using pinwheel::NumberField;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The number rule: what it used reads the same again, on its own.
void checkNumberField(std::string_view field) {
    const NumberField number = pinwheel::parseNumber(field);
    require(number.length <= field.size());
    require(std::isfinite(number.value));
    require(!number.overflow || number.value == 0.0f);
    require(number.length > 0 || (number.value == 0.0f && !number.overflow));
    const NumberField again = pinwheel::parseNumber(field.substr(0, number.length));
    require(again.length == number.length && again.overflow == number.overflow);
    require(again.value == number.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkNumberField(text);

    ByteSource source(std::span<const std::uint8_t>(data, size));
    bool numberNext = true;
    for (;;) {
        const std::size_t before = source.position();
        std::optional<ErrorMessage> error;
        if (numberNext) {
            const pinwheel::NumberItem item = pinwheel::readNumberItem(source);
            error = item.error;
            require(std::isfinite(item.value));
            require(item.error != ErrorMessage::Overflow || source.position() > before);
        } else {
            const pinwheel::TextItem item = pinwheel::readTextItem(source);
            error = item.error;
            require(item.text.size() <= source.position() - before);
        }
        require(source.position() <= size);
        if (error == ErrorMessage::InputPastEndOfFile) {
            require(source.atEnd());
            break;
        }
        require(source.position() > before);  // every item read uses up at least one byte
        numberNext = !numberNext;
    }
    return 0;
}
