/*
 * Appends a run's recording to its file, loads one back for replay or resuming, and reports where
 * a replay left it. loadRecording reads the whole file, has readRecording parse it, and returns
 * either the recording or a reason for refusing it. A RecordingPlayer then gives out the tapes in
 * file order and gathers disagreements, which statusAfterWatching turns into stderr lines and an
 * exit status once the run has ended.
 */
#include "platform/run_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/daily_game.h"

namespace pinwheel::recording {

RecordingWriter::~RecordingWriter() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

// A negative descriptor_ marks a stopped recording: later lines are dropped without a word, and
// the destructor has nothing left to close.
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
        // A write may take only part of the line: if 12 of 30 bytes went out, the next turn sends
        // the other 18.
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

namespace {

std::optional<std::string> fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::variant<Recording, std::string> loadRecording(const std::string& path, RecordingUse use) {
    const std::optional<std::string> text = fileText(path);
    if (!text) {
        return path + ": cannot be read: " + std::strerror(errno);
    }
    auto read = readRecording(*text);
    if (const auto* error = std::get_if<RecordingError>(&read)) {
        const std::string where = error->line > 0 ? ": line " + std::to_string(error->line) : "";
        return path + where + ": " + error->message;
    }
    Recording recording = std::get<Recording>(std::move(read));
    if (recording.programs.empty()) {
        return path + ": no run began in it";
    }
    // Programs stand in the order they began, so the first is the one that started the run.
    const ProgramTape& game = recording.programs.front();
    if (game.program != "game") {
        return path + ": a recording of \"" + game.program + "\", not of the game";
    }
    // A daily game deals its day's game only when it started at that day's clock.
    if (!recording.daily.empty() &&
        !daily::startsTheDay(*daily::parseDay(recording.daily), game.timeOfDay)) {
        return path + ": the daily game of " + recording.daily +
               " did not start at that day's clock";
    }
    // One program without its end line is enough to refuse a replay, even a child's; resuming
    // accepts it.
    if (use == RecordingUse::Replay && recording.cutShort) {
        return path + " is cut short after line " + std::to_string(recording.lines) +
               ": the run did not end (resuming goes on with it)";
    }
    // A game whose window was closed has an end line too, yet can be resumed.
    if (use == RecordingUse::Resume && game.end && !game.closed) {
        return path + ": the game ended by itself; there is nothing to resume";
    }
    return recording;
}

// Tapes passed over in the search are spent. With tapes "game", "a", "b", asking for "game" and
// then "b" skips "a", and a later request for "a" gets nullptr. The pointer leads into the
// player's own recording, so it must not outlive the player.
const ProgramTape* RecordingPlayer::takeTape(std::string_view program) {
    while (!live_ && nextTape_ < recording_.programs.size()) {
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

// Any disagreement replaces `status`, even one that already told of a failure.
int statusAfterWatching(const RunRecording* run, int status) {
    const RecordingPlayer* player = run != nullptr ? run->player : nullptr;
    if (player == nullptr || player->pace() != ReplayPace::AsRecorded ||
        player->disagreements().empty()) {
        return status;
    }
    for (const std::string& disagreement : player->disagreements()) {
        std::fprintf(stderr, "pinwheel: the replay went another way than the recording, %s\n",
                     disagreement.c_str());
    }
    return replayDisagreedStatus;
}

}  // namespace pinwheel::recording
