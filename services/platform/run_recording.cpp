#include "platform/run_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pinwheel::recording {

RecordingWriter::~RecordingWriter() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void RecordingWriter::write(std::string_view line) {
    while (descriptor_ >= 0 && !line.empty()) {
        const ssize_t written = ::write(descriptor_, line.data(), line.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            std::fprintf(stderr, "pinwheel: the run's recording stops here: %s\n",
                         std::strerror(errno));
            ::close(descriptor_);
            descriptor_ = -1;
            return;
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

const ProgramTape* RecordingPlayer::takeTape(std::string_view program) {
    while (nextTape_ < recording_.programs.size()) {
        const ProgramTape& tape = recording_.programs[nextTape_++];
        if (tape.program == program) {
            return &tape;
        }
    }
    return nullptr;
}

void RecordingPlayer::disagree(int line, const std::string& what) {
    disagreements_.push_back("line " + std::to_string(line) + ": " + what);
}

}  // namespace pinwheel::recording
