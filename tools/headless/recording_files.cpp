/*
 * Wraps the recording library and the POSIX file calls so that a caller gets either a usable
 * result or a RecordingRefused to catch.
 */
#include "recording_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pinwheel::runner {

recording::Recording loadRecording(const std::string& path, bool resume) {
    auto loaded = recording::loadRecording(
        path, resume ? recording::RecordingUse::Resume : recording::RecordingUse::Replay);
    // The variant holds the recording or, as a string, the reason it was refused.
    if (const auto* why = std::get_if<std::string>(&loaded)) {
        throw RecordingRefused(*why);
    }
    return std::get<recording::Recording>(std::move(loaded));
}

int createRecordingFile(const std::string& path, const std::string& started,
                        const std::string& daily) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw RecordingRefused(path + ": cannot be written: " + std::strerror(errno));
    }
    const std::string header = recording::headerLines(started, daily);
    if (::write(descriptor, header.data(), header.size()) != static_cast<ssize_t>(header.size())) {
        ::close(descriptor);
        throw RecordingRefused(path + ": cannot be written: " + std::strerror(errno));
    }
    // The descriptor stands just after the header, ready for what follows; closing it is now up to
    // the caller.
    return descriptor;
}

}  // namespace pinwheel::runner
