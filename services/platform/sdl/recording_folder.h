#pragma once

// The folder a player's runs are recorded into: one file per run named by its start
// ("2026-12-24_15-21-50.rec", "…-2.rec", "…-3.rec" for runs started in the same second), the
// newest kept, and a recording that cannot be gone on with set aside under another name.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace pinwheel::sdl {

// A new recording file in `folder` (made if missing) named by the local time `started`, its
// header written (with the daily line of `daily` where that names a day), and the oldest beyond the
// newest `keep` removed; none when it cannot be made (said on stderr: the run goes on unrecorded).
struct NewRecording {
    int descriptor = -1;
    std::string path;
};
std::optional<NewRecording> createRecording(const std::string& folder, std::time_t started,
                                            const std::string& runLine, std::size_t keep,
                                            const std::string& daily = {});

// The game's recordings in `folder`, oldest first. Only names of the game's own form count; they
// order as the runs started, the number after the second counting as a number (the first run
// of a second has none): "…10.rec", "…10-2.rec", "…10-10.rec", "…11.rec".
std::vector<std::filesystem::path> recordingsOldestFirst(const std::filesystem::path& folder);

// Where a recording is kept aside: its name with this after it, which is no recording's, so that
// it is neither offered again nor removed among the oldest.
inline constexpr std::string_view asideSuffix = ".refused";

// Renames the recording at `path` aside; the name it has now, or none (and why in `error`).
std::optional<std::string> setRecordingAside(const std::string& path, std::error_code& error);

}  // namespace pinwheel::sdl
