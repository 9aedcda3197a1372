#include "api_answers.h"

#include "platform/daily_game.h"

namespace pinwheel::scoreboard {

namespace {

constexpr Milliseconds millisecondsPerDay = 86'400'000;

nlohmann::json orNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

std::string dayOf(Milliseconds moment) {
    const Milliseconds days = moment >= 0 ? moment / millisecondsPerDay
                                          : (moment - millisecondsPerDay + 1) / millisecondsPerDay;
    return daily::dayText(daily::dayFromNumber(days));
}

nlohmann::json entryAnswer(const Entry& entry) {
    return {{"id", entry.id},
            {"rank", entry.rank},
            {"name", entry.name},
            {"score", entry.score},
            {"level", entry.level},
            {"date", dayOf(entry.receivedAt)},
            {"picture", entry.picture ? nlohmann::json(*entry.picture) : nlohmann::json(nullptr)},
            {"daily", orNull(entry.daily)}};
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
    nlohmann::json answer = entryAnswer(*state.entry);
    answer["status"] = "accepted";
    answer["dailyRank"] =
        state.dailyRank ? nlohmann::json(*state.dailyRank) : nlohmann::json(nullptr);
    return answer;
}

}  // namespace pinwheel::scoreboard
