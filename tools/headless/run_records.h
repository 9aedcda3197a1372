#pragma once

// What the headless runner writes from a run: screens as PNG or raw, the tones, the report.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/operation_costs.h"
#include "platform/headless/headless_platform.h"

namespace pinwheel::runner {

// One program's run on the platform (the logo program runs inside the game's run).
struct ProgramRecord {
    std::string name;
    int exitStatus = 0;
    std::optional<std::string> fatalMessage;
    std::array<std::uint64_t, operationCount> calls{};
    std::optional<std::int64_t> score;  // the game's, as it ended
    bool endedFromOutside = false;      // its window closed: by --until, or in the recording
};

// Each answers whether the file could be written.
bool writeShot(const std::string& path, const headless::PresentedFrame& frame);
bool writeDump(const std::string& path, const headless::PresentedFrame& frame);
bool writeTones(const std::string& path, std::span<const Tone> tones);
bool writeReport(const std::string& path, const std::vector<ProgramRecord>& programs,
                 Nanoseconds virtualTime, bool cutOff);

}  // namespace pinwheel::runner
