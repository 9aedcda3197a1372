#include "recording_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pinwheel::runner {

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RecordingRefused(path + ": cannot be read: " + std::strerror(errno));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

recording::Recording loadRecording(const std::string& path, bool resume) {
    auto read = recording::readRecording(fileText(path));
    if (const auto* error = std::get_if<recording::RecordingError>(&read)) {
        const std::string where = error->line > 0 ? ": line " + std::to_string(error->line) : "";
        throw RecordingRefused(path + where + ": " + error->message);
    }
    recording::Recording recording = std::get<recording::Recording>(std::move(read));
    const recording::ProgramTape& game = recording.programs.front();
    if (game.program != "game") {
        throw RecordingRefused(path + ": a recording of \"" + game.program + "\", not of the game");
    }
    if (!resume && recording.cutShort) {
        throw RecordingRefused(path + " is cut short after line " +
                               std::to_string(recording.lines) +
                               ": the run did not end (--resume goes on with it)");
    }
    if (resume && game.end && !game.closed) {
        throw RecordingRefused(path + ": the game ended by itself; there is nothing to resume");
    }
    return recording;
}

int createRecordingFile(const std::string& path, const std::string& started) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw RecordingRefused(path + ": cannot be written: " + std::strerror(errno));
    }
    const std::string header = recording::headerLines(started);
    if (::write(descriptor, header.data(), header.size()) != static_cast<ssize_t>(header.size())) {
        ::close(descriptor);
        throw RecordingRefused(path + ": cannot be written: " + std::strerror(errno));
    }
    return descriptor;
}

}  // namespace pinwheel::runner
