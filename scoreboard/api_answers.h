#pragma once

// The JSON the API answers with, in one place: an entry of the tables, and a submission as it
// stands. The library escapes every text, names included, so a name is text in the JSON
// whatever it holds.

#include <nlohmann/json.hpp>

#include "store.h"

namespace pinwheel::scoreboard {

// {id, rank, name, score, level, date, picture, daily}
nlohmann::json entryAnswer(const Entry& entry);

// {id, status: "pending"} / {id, status: "accepted", name, score, level, daily, rank,
// dailyRank, date, picture} / {id, status: "refused", error}
nlohmann::json submissionAnswer(const SubmissionState& state);

// The UTC day of a moment, YYYY-MM-DD.
std::string dayOf(Milliseconds moment);

}  // namespace pinwheel::scoreboard
