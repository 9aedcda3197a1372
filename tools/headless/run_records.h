#pragma once

// What the headless runner writes from a run: screens as PNG or raw, the tones, the report.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/operation_costs.h"
#include "platform/headless/headless_platform.h"
#include "platform/run_recording.h"

namespace pinwheel::runner {

// How the game stood as it ended.
struct GameResult {
    std::int64_t score = 0;
    std::int64_t level = 0;
    bool gameOver = false;  // it reached the high-score table
    int newRank = 0;        // the rank its result entered the table at; 0: none
};

// One program's run on the platform (the logo program runs inside the game's run).
struct ProgramRecord {
    std::string name;
    int exitStatus = 0;
    std::optional<std::string> fatalMessage;
    std::array<std::uint64_t, operationCount> calls{};
    std::optional<GameResult> game;  // the game's only
    bool endedFromOutside = false;   // its window closed: by --until, or in the recording
};

// What the report tells of the run as a whole.
struct RunSummary {
    Nanoseconds virtualTime = 0;
    bool cutOff = false;
    std::string daily;  // the day of a daily game; empty: none
    // Every program's pauses and stalls, in the order they came: in a replay, the recording's.
    std::span<const recording::RunNote> notes = {};
};

// Each answers whether the file could be written.
bool writeShot(const std::string& path, const headless::PresentedFrame& frame);
bool writeDump(const std::string& path, const headless::PresentedFrame& frame);
bool writeTones(const std::string& path, std::span<const Tone> tones);
// The report tells the run's pauses and stalls too, each kind as its count, its total length
// and a list.
bool writeReport(const std::string& path, const std::vector<ProgramRecord>& programs,
                 const RunSummary& run);

}  // namespace pinwheel::runner
