/*
 * Writes what a run leaves behind: a frame as PNG or raw bytes, the tones as text lines, and a
 * JSON report put together by hand. The report opens with the last program's result and the run's
 * notes, then gives each program its own object. The stream writers don't test each write: a
 * failed open or write leaves the stream in a failed state, which the closing flush turns into
 * false.
 */
#include "run_records.h"

#include <cstdio>
#include <fstream>

#include "png_writer.h"

namespace pinwheel::runner {

namespace {

// Puts a backslash before each quote or backslash inside the text, so C:\x comes out as "C:\\x".
std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\') {
            quoted += '\\';
        }
        quoted += character;
    }
    return quoted + '"';
}

// Writes the members of one program's object but not its braces, which writeReport supplies. The
// last member ends without a comma, so a new one belongs before "calls".
void writeProgram(std::ostream& out, const ProgramRecord& program, std::string_view indent) {
    out << indent << "\"program\": " << jsonString(program.name) << ",\n";
    out << indent << "\"exitStatus\": " << program.exitStatus << ",\n";
    out << indent
        << "\"fatal\": " << (program.fatalMessage ? jsonString(*program.fatalMessage) : "null")
        << ",\n";
    // Without a game result these four members are left out, not written as null, so a reader must
    // allow for their absence.
    if (program.game) {
        out << indent << "\"score\": " << program.game->score << ",\n";
        out << indent << "\"level\": " << program.game->level << ",\n";
        out << indent << "\"gameOver\": " << (program.game->gameOver ? "true" : "false") << ",\n";
        out << indent << "\"newRank\": " << program.game->newRank << ",\n";
    }
    out << indent << "\"calls\": {";
    const char* separator = "";
    // Names and counts are paired by index, so calls must follow the order of operationCosts.
    for (std::size_t index = 0; index < operationCount; ++index) {
        out << separator << '\n'
            << indent << "  " << jsonString(operationCosts[index].name) << ": "
            << program.calls[index];
        separator = ",";
    }
    out << '\n' << indent << "}";
}

// Seconds to the millisecond, as "12.345".
std::string secondsText(Nanoseconds time) {
    // Whole division cuts off the part below a millisecond: 12,345,999,999 ns gives 12345, printed
    // as 12.345. The zero padding makes 5 ms read 0.005 and not 0.5.
    const long long milliseconds = time / nanosecondsPerMillisecond;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", milliseconds / 1000, milliseconds % 1000);
    return text;
}

// "pauses" or "stalls": how many, how long in all, and each with its program, when on that
// program's clock and how long, in the order they came.
void writeNotes(std::ostream& out, std::string_view name, recording::RunNote::Kind kind,
                std::span<const recording::RunNote> notes) {
    std::size_t count = 0;
    Nanoseconds total = 0;
    // Collected as text first, because the count and total stand before the list and are known
    // only after the loop.
    std::string list;
    for (const recording::RunNote& note : notes) {
        if (note.kind != kind) {
            continue;
        }
        list += count == 0 ? "\n" : ",\n";
        list += "      {\"program\": " + jsonString(note.program) +
                ", \"at\": " + secondsText(note.at) + ", \"seconds\": " + secondsText(note.length) +
                "}";
        ++count;
        // Summed in nanoseconds and cut once, so the total can exceed the sum of the listed
        // values: two notes of 1.0006 s each list as 1.000 but total 2.001.
        total += note.length;
    }
    // The closing comma relies on another member following, as "programs" does in writeReport.
    out << "  " << jsonString(name) << ": {\n    \"count\": " << count
        << ",\n    \"seconds\": " << secondsText(total) << ",\n    \"list\": [" << list
        << (count == 0 ? "]" : "\n    ]") << "\n  },\n";
}

}  // namespace

bool writeShot(const std::string& path, const headless::PresentedFrame& frame) {
    return writeIndexedPng(path, frame.width, frame.height, frame.pixels, frame.palette);
}

bool writeDump(const std::string& path, const headless::PresentedFrame& frame) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // No dimensions are written, so a reader must know the frame's size to tell where the pixels
    // end and the palette starts.
    out.write(reinterpret_cast<const char*>(frame.pixels.data()),
              static_cast<std::streamsize>(frame.pixels.size()));
    out.write(reinterpret_cast<const char*>(frame.palette.data()),
              static_cast<std::streamsize>(frame.palette.size()));
    return static_cast<bool>(out.flush());
}

bool writeTones(const std::string& path, std::span<const Tone> tones) {
    std::ofstream out(path, std::ios::trunc);
    for (const Tone& tone : tones) {
        // Nanoseconds to whole microseconds: 1,234,567 becomes 1234.
        out << tone.start / 1000 << ' ' << tone.lengthInSoundTicks << ' ' << tone.requestedHz
            << '\n';
    }
    return static_cast<bool>(out.flush());
}

// The run's own program (the last one to end) at the top; every program it ran under
// "programs", in the order they ended.
bool writeReport(const std::string& path, const std::vector<ProgramRecord>& programs,
                 const RunSummary& run) {
    std::ofstream out(path, std::ios::trunc);
    // Needs at least one record; back() on an empty vector is undefined.
    const ProgramRecord& main = programs.back();
    out << "{\n  \"exitStatus\": " << main.exitStatus << ",\n";
    out << "  \"virtualMilliseconds\": " << run.virtualTime / nanosecondsPerMillisecond << ",\n";
    out << "  \"cutOff\": " << (run.cutOff ? "true" : "false") << ",\n";
    out << "  \"daily\": " << (run.daily.empty() ? "null" : jsonString(run.daily)) << ",\n";
    out << "  \"fatal\": " << (main.fatalMessage ? jsonString(*main.fatalMessage) : "null")
        << ",\n";
    writeNotes(out, "pauses", recording::RunNote::Kind::Pause, run.notes);
    writeNotes(out, "stalls", recording::RunNote::Kind::Stall, run.notes);
    out << "  \"programs\": [";
    const char* separator = "";
    for (const ProgramRecord& program : programs) {
        out << separator << "\n    {\n";
        writeProgram(out, program, "      ");
        out << "\n    }";
        separator = ",";
    }
    out << "\n  ]\n}\n";
    return static_cast<bool>(out.flush());
}

}  // namespace pinwheel::runner
