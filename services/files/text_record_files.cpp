// The text record file operations: open and close a channel, read a number or a text item, write
// a record line.

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "files/item_reader.h"
#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr std::string_view recordLineEnd = "\r\n";
// Room for the longest fixed-point form of a double: 309 digits and a sign.
constexpr std::size_t numberTextRoom = 330;

// A number as a record holds it: a whole number as its digits alone, any other in the shortest
// form that reads back to the same value. A value that is exactly a single takes the shortest
// form of the single (0.1 rather than 0.100000001490116), others that of the double. Answers
// nothing for a number that has no written form (infinite or NaN).
std::optional<std::string> numberText(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    if (value == 0.0) {
        return "0";  // minus zero too
    }
    const bool whole = value == std::trunc(value);
    std::array<char, numberTextRoom> text{};
    auto shortest = [&text, whole](auto number) {
        char* const first = text.data();
        char* const last = text.data() + text.size();
        const std::to_chars_result written =
            whole ? std::to_chars(first, last, number, std::chars_format::fixed)
                  : std::to_chars(first, last, number);
        return std::string(first, written.ptr);
    };
    const float single = static_cast<float>(value);
    std::string result = single == value ? shortest(single) : shortest(value);
    for (char& character : result) {
        if (character == 'e') {
            character = 'E';  // the exponent marker the reading rule knows
        }
    }
    return result;
}

}  // namespace

void Machine::openTextFile(std::string_view fileName, int channel, FileMode mode, Caller caller) {
    OperationScope scope(*this, Operation::OpenTextFile, caller);
    try {
        channels_.open(fileName, channel, mode);
    } catch (const ChannelError& error) {
        fail(error.message);
    }
    if (mode != FileMode::Reading) {
        return;
    }
    // What a file held is input from outside: a replay reads what the recorded run read.
    goLiveIfRecordingEndsHere();
    if (tape_.replaying()) {
        if (const std::optional<std::string> bytes = tape_.replayedFile(fileName)) {
            channels_.replaceReadBytes(channel, *bytes);
        }
    } else {
        tape_.fileRead(fileName, channels_.readBytes(channel));
    }
}

float Machine::readNumber(int channel, Caller caller) {
    OperationScope scope(*this, Operation::ReadNumber, caller);
    NumberItem item;
    try {
        ByteSource& source = channels_.readingSource(channel);
        const std::size_t start = source.position();
        item = readNumberItem(source);
        chargeUnits(Operation::ReadNumber, static_cast<std::int64_t>(source.position() - start));
    } catch (const ChannelError& error) {
        fail(error.message);
    }
    if (item.error) {
        fail(*item.error);
    }
    return item.value;
}

std::string Machine::readString(int channel, Caller caller) {
    OperationScope scope(*this, Operation::ReadString, caller);
    TextItem item;
    try {
        ByteSource& source = channels_.readingSource(channel);
        const std::size_t start = source.position();
        item = readTextItem(source);
        chargeUnits(Operation::ReadString, static_cast<std::int64_t>(source.position() - start));
    } catch (const ChannelError& error) {
        fail(error.message);
    }
    if (item.error) {
        fail(*item.error);
    }
    return std::move(item.text);
}

void Machine::writeRecord(int channel, std::initializer_list<Item> items, Caller caller) {
    OperationScope scope(*this, Operation::WriteRecord, caller);
    std::string line;
    for (const Item& item : items) {
        if (&item != items.begin()) {
            line += ',';
        }
        if (item.isNumber()) {
            const std::optional<std::string> digits = numberText(item.number());
            if (!digits) {
                fail(ErrorMessage::Overflow);
            }
            line += *digits;
        } else {
            line += '"';
            line += item.text();
            line += '"';
        }
    }
    line += recordLineEnd;
    chargeUnits(Operation::WriteRecord, static_cast<std::int64_t>(line.size()));
    try {
        channels_.write(channel, line);
    } catch (const ChannelError& error) {
        fail(error.message);
    }
}

void Machine::closeTextFile(int channel, Caller caller) {
    OperationScope scope(*this, Operation::CloseTextFile, caller);
    try {
        channels_.close(channel);
    } catch (const ChannelError& error) {
        fail(error.message);
    }
}

}  // namespace pinwheel
