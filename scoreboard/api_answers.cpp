/*
 * Turns entries and submission states into JSON. An accepted submission is answered with its
 * entry's own fields plus a status and a daily rank, while the other states get a short answer
 * with no entry. An entry's pauses and stalls come from its notes, a JSON text parsed anew for
 * each answer.
 */
#include "api_answers.h"

#include "platform/daily_game.h"

namespace pinwheel::scoreboard {

namespace {

constexpr Milliseconds millisecondsPerDay = 86'400'000;

nlohmann::json orNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// The pauses or the stalls an entry's replay noted: how many, and their seconds in all (none
// for an entry verified before they were kept).
nlohmann::json interruptions(const nlohmann::json& notes, const char* kind) {
    const auto noted = notes.find(kind);
    if (noted == notes.end() || !noted->is_object()) {
        return {{"count", 0}, {"seconds", 0.0}};
    }
    return {{"count", noted->value("count", 0)}, {"seconds", noted->value("seconds", 0.0)}};
}

}  // namespace

std::string dayOf(Milliseconds moment) {
    // Rounds down, not toward zero, so a negative moment falls in the day before: -1 gives (-1 -
    // 86400000 + 1) / 86400000 = -1, where plain division gives 0.
    const Milliseconds days = moment >= 0 ? moment / millisecondsPerDay
                                          : (moment - millisecondsPerDay + 1) / millisecondsPerDay;
    return daily::dayText(daily::dayFromNumber(days));
}

nlohmann::json entryAnswer(const Entry& entry) {
    // Parses without exceptions: malformed notes become a discarded value, in which find meets its
    // end, so both interruptions come out as zeros.
    const nlohmann::json notes = nlohmann::json::parse(entry.notes, nullptr, false);
    return {{"id", entry.id},
            {"rank", entry.rank},
            {"name", entry.name},
            {"score", entry.score},
            {"level", entry.level},
            {"date", dayOf(entry.receivedAt)},
            {"picture", entry.picture ? nlohmann::json(*entry.picture) : nlohmann::json(nullptr)},
            {"daily", orNull(entry.daily)},
            {"pauses", interruptions(notes, "pauses")},
            {"stalls", interruptions(notes, "stalls")}};
}

nlohmann::json submissionAnswer(const SubmissionState& state) {
    switch (state.status) {
        case Status::Pending:
        case Status::Verifying:
            return {{"id", state.id}, {"status", "pending"}};
        case Status::Refused:
            return {{"id", state.id}, {"status", "refused"}, {"error", state.error}};
        case Status::Accepted:
            break;
    }
    // Of the cases above, only Accepted gets here, and state.entry must then hold a value.
    nlohmann::json answer = entryAnswer(*state.entry);
    answer["status"] = "accepted";
    answer["dailyRank"] =
        state.dailyRank ? nlohmann::json(*state.dailyRank) : nlohmann::json(nullptr);
    return answer;
}

}  // namespace pinwheel::scoreboard
