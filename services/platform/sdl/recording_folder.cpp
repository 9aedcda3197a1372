/*
 * Creates, orders and prunes the recording files of a folder, with the file name as the only
 * record of when a run started. Creating a recording claims a free name, writes the header and
 * then removes the oldest files through the same listing that callers get. That listing parses
 * each name back into a sortable key, so the format that writes names, the shape that reads them
 * and the limits on the run number must change together.
 */
#include "platform/sdl/recording_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/recording_format.h"

namespace pinwheel::sdl {

namespace {

constexpr std::string_view recordingExtension = ".rec";
constexpr const char* stemFormat = "%Y-%m-%d_%H-%M-%S";
// Runs started in the same second are told apart by a number after the time.
constexpr int namesTriedPerSecond = 100;
// "2026-12-24_15-21-50": where the stem's digits and separators stand.
constexpr std::string_view stemShape = "dddd-dd-dd_dd-dd-dd";
// Digits allowed in the run number. It has to fit namesTriedPerSecond, whose last name ends in
// "-100"; raising that to 1000 would create files the listing does not recognise.
constexpr std::size_t longestRunNumber = 3;

// The text is built from a pointer and strftime's count. strftime answers 0 when the result does
// not fit the 64 bytes, which gives an empty string.
std::string localTime(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 64> text{};
    return {text.data(), std::strftime(text.data(), text.size(), format, &local)};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where a name of the game's own form stands among the runs: its start's digits, then its
// number within the second; none for any other name.
std::optional<std::pair<std::string, int>> startOrder(std::string_view name) {
    if (!name.ends_with(recordingExtension) || name.size() < stemShape.size()) {
        return std::nullopt;
    }
    name.remove_suffix(recordingExtension.size());
    // The digits run from year to second at fixed widths, so comparing them as text compares the
    // times. "2026-12-24_15-21-50-2.rec" gives "20261224152150" and run 2.
    std::string digits;
    for (std::size_t at = 0; at < stemShape.size(); ++at) {
        if (stemShape[at] == 'd' ? !isDigit(name[at]) : name[at] != stemShape[at]) {
            return std::nullopt;
        }
        if (isDigit(name[at])) {
            digits += name[at];
        }
    }
    std::string_view number = name.substr(stemShape.size());
    // The first run of a second carries no number; counting it as 1 puts it before "-2".
    if (number.empty()) {
        return std::pair(digits, 1);
    }
    if (number.front() != '-' || number.size() < 2 || number.size() > longestRunNumber + 1) {
        return std::nullopt;
    }
    number.remove_prefix(1);
    int run = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), run);
    // The number must use up the rest of the name, so "-2x" is refused although from_chars reads a
    // 2 from it.
    if (error != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return std::pair(digits, run);
}

// The recordings in `folder` beyond the newest `keep` go.
void removeOldest(const std::filesystem::path& folder, std::size_t keep) {
    const std::vector<std::filesystem::path> recordings = recordingsOldestFirst(folder);
    std::error_code error;
    // Adding `keep` to the index, instead of subtracting it from the size, avoids unsigned
    // wrap-around when there are fewer files than `keep`. With 12 recordings and keep 10, indices
    // 0 and 1 go. A file that cannot be removed does not stop the others.
    for (std::size_t index = 0; index + keep < recordings.size(); ++index) {
        std::filesystem::remove(recordings[index], error);
    }
}

}  // namespace

std::vector<std::filesystem::path> recordingsOldestFirst(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::pair<std::pair<std::string, int>, std::filesystem::path>> found;
    // With the error argument, a folder that cannot be opened gives an end iterator, and so an
    // empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto order = startOrder(entry.path().filename().string());
        if (order && entry.is_regular_file(error)) {
            found.emplace_back(*order, entry.path());
        }
    }
    // Pairs compare by digits, then run number, then path, so the order does not depend on how the
    // directory lists its entries.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> recordings;
    for (auto& [order, path] : found) {
        recordings.push_back(std::move(path));
    }
    return recordings;
}

std::optional<NewRecording> createRecording(const std::string& folder, std::time_t started,
                                            const std::string& runLine, std::size_t keep,
                                            const std::string& daily) {
    std::error_code error;
    // The error is not looked at here: if the folder is still missing, the open below fails and
    // its errno is the one reported.
    std::filesystem::create_directories(folder, error);
    const std::string stem = localTime(started, stemFormat);
    for (int attempt = 1; attempt <= namesTriedPerSecond; ++attempt) {
        const std::string name = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) +
                                 std::string(recordingExtension);
        const std::string path = (std::filesystem::path(folder) / name).string();
        // O_EXCL makes the check for a free name and the creation one step, so two programs
        // started in the same second cannot end up with the same file.
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        // Only a taken name is worth another number; other failures end the search with errno kept
        // for the message.
        if (descriptor < 0) {
            break;
        }
        const std::string header = recording::headerLines(runLine, daily);
        [[maybe_unused]] const ssize_t written = ::write(descriptor, header.data(), header.size());
        // The new file is already in the folder and counts towards `keep`: with keep 10 and ten
        // earlier recordings, one is removed.
        removeOldest(folder, keep);
        // The descriptor is handed over open, and NewRecording has no destructor to close it, so
        // that falls to the caller.
        return NewRecording{descriptor, path};
    }
    std::fprintf(stderr, "pinwheel: no recording of this run in %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return std::nullopt;
}

// The suffix goes after ".rec", so the name no longer ends in the extension and startOrder passes
// it over. On POSIX, a file already set aside under that name is replaced.
std::optional<std::string> setRecordingAside(const std::string& path, std::error_code& error) {
    const std::string aside = path + std::string(asideSuffix);
    std::filesystem::rename(path, aside, error);
    if (error) {
        return std::nullopt;
    }
    return aside;
}

}  // namespace pinwheel::sdl
