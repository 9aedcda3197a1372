// Reads a recording from arbitrary bytes. Whatever it accepts, each program's part written out
// again line by line reads back as the same lines; and escaped bytes unescape to themselves.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "platform/recording_format.h"

namespace {

namespace recording = pinwheel::recording;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The program's part on its own, as a recording of its own.
std::string standAlone(const recording::ProgramTape& tape) {
    std::string text = recording::headerLines("again");
    std::string line;
    recording::writeBeginLine(line, tape.program, tape.timeOfDay);
    text += line;
    for (const recording::Entry& entry : tape.entries) {
        recording::writeEventLine(line, entry.event, tape.program);
        text += line;
    }
    if (tape.end) {
        recording::writeEndLine(line, tape.program, *tape.end);
        text += line;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    require(recording::unescapeBytes(recording::escapeBytes(bytes)) == std::string(bytes));

    const auto read = recording::readRecording(bytes);
    if (const auto* error = std::get_if<recording::RecordingError>(&read)) {
        require(!error->message.empty());
        require(error->line >= 0);
        return 0;
    }
    const auto& whole = std::get<recording::Recording>(read);
    for (const recording::ProgramTape& tape : whole.programs) {
        const std::string text = standAlone(tape);
        const auto again = recording::readRecording(text);
        require(std::holds_alternative<recording::Recording>(again));
        const auto& reread = std::get<recording::Recording>(again);
        require(reread.programs.size() == 1);
        require(standAlone(reread.programs.front()) == text);
        require(reread.cutShort == !tape.end);
    }
    return 0;
}
