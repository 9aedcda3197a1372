#include "replay_verdict.h"

#include <nlohmann/json.hpp>
#include <regex>

#include "entry_names.h"
#include "platform/daily_game.h"

namespace pinwheel::scoreboard {

namespace {

using Json = nlohmann::json;

constexpr int refusedStatus = 2;     // the runner: the recording cannot be replayed
constexpr int disagreedStatus = 3;   // the runner: the replay went another way
constexpr int fatalErrorStatus = 1;  // the game stopped with a fatal error
constexpr Milliseconds millisecondsPerDay = 86'400'000;
// Time zones put a player's day up to a day before or after the server's.
constexpr std::int64_t dailyWindowDays = 1;

Verdict refused(std::string error) {
    Verdict verdict;
    verdict.error = std::move(error);
    return verdict;
}

// The runner's first line on stderr, with the name the server gave the file put as what it is.
std::string runnerSays(const std::string& errors) {
    std::string line = errors.substr(0, errors.find('\n'));
    constexpr std::string_view prefix = "headless: ";
    if (line.starts_with(prefix)) {
        line.erase(0, prefix.size());
    }
    return std::regex_replace(line, std::regex("recording\\.rec"), "the recording");
}

struct GameEnd {
    std::int64_t score = 0;
    std::int64_t level = 0;
    bool gameOver = false;
    int newRank = 0;
};

// The game's record in the report: the last program of that name.
std::optional<GameEnd> gameEndOf(const Json& report) {
    std::optional<GameEnd> end;
    for (const Json& program : report.at("programs")) {
        if (program.at("program") == "game") {
            end = GameEnd{program.at("score").get<std::int64_t>(),
                          program.at("level").get<std::int64_t>(),
                          program.at("gameOver").get<bool>(), program.at("newRank").get<int>()};
        }
    }
    return end;
}

struct TableRecord {
    int picture = 0;
    std::string name;  // code page 437
    std::int64_t score = 0;
    std::int64_t level = 0;
};

// The records of the file the game wrote: picture,"name",score,level and CR LF each.
std::vector<TableRecord> tableRecords(const std::string& table) {
    static const std::regex shape("([0-9]{1,2}),\"([^\"]*)\",([0-9]{1,9}),([0-9]{1,3})\r\n");
    std::vector<TableRecord> records;
    for (auto match = std::sregex_iterator(table.begin(), table.end(), shape);
         match != std::sregex_iterator(); ++match) {
        records.push_back({std::stoi((*match)[1]), (*match)[2], std::stoll((*match)[3]),
                           std::stoll((*match)[4])});
    }
    return records;
}

// The day's table takes a daily game sent on its day.
// The pauses or the host stalls the replay's report lists ("pauses", "stalls"): how many, their
// seconds in all, and the first of them, each with its program, its moment and its seconds (a
// recording may hold thousands; a page shows a few).
constexpr std::size_t listedInterruptions = 100;

Json interruptionsOf(const Json& report, const char* kind) {
    const auto noted = report.find(kind);
    if (noted == report.end() || !noted->is_object()) {
        return {{"count", 0}, {"seconds", 0.0}, {"list", Json::array()}};
    }
    Json list = Json::array();
    for (const Json& each : noted->value("list", Json::array())) {
        if (list.size() == listedInterruptions) {
            break;
        }
        list.push_back(each);
    }
    return {{"count", noted->value("count", 0)},
            {"seconds", noted->value("seconds", 0.0)},
            {"list", std::move(list)}};
}

std::optional<std::string> dailyTableDay(const Json& report, Milliseconds receivedAt, Json& notes) {
    const Json& daily = report.at("daily");
    if (daily.is_null()) {
        return std::nullopt;
    }
    const std::string dayText = daily.get<std::string>();
    const std::optional<daily::Day> day = daily::parseDay(dayText);
    const std::int64_t sentOn = receivedAt / millisecondsPerDay;
    if (!day || std::abs(daily::dayNumber(*day) - sentOn) > dailyWindowDays) {
        notes["dailySentAfterItsDay"] = dayText;
        return std::nullopt;
    }
    return dayText;
}

Verdict judgeEndedGame(const ReplayRun& run, const std::optional<std::string>& givenName,
                       Milliseconds receivedAt) {
    const Json report = Json::parse(run.report);
    if (report.at("cutOff").get<bool>()) {
        return refused(
            "the game was cut off before its end (its window closed, or its time ran out)");
    }
    const std::optional<GameEnd> game = gameEndOf(report);
    if (!game || !game->gameOver) {
        return refused(
            "the game never reached the high-score table (it was ended by Esc, or its window "
            "was closed)");
    }
    Verdict verdict;
    verdict.accepted = true;
    verdict.score = game->score;
    verdict.level = game->level;
    Json notes = {{"virtualMilliseconds", report.at("virtualMilliseconds")},
                  {"pauses", interruptionsOf(report, "pauses")},
                  {"stalls", interruptionsOf(report, "stalls")}};
    verdict.daily = dailyTableDay(report, receivedAt, notes);
    if (game->newRank > 0) {
        if (run.table.empty()) {
            return refused("the game ended before its name was typed into the table");
        }
        const std::vector<TableRecord> records = tableRecords(run.table);
        const auto rank = static_cast<std::size_t>(game->newRank);
        if (records.size() < rank || records[rank - 1].score != game->score) {
            return refused("the replay's high-score table does not hold its result");
        }
        verdict.name = nameText(records[rank - 1].name);
        verdict.picture = records[rank - 1].picture;
    } else {
        verdict.name = givenName.value_or("");
    }
    verdict.notes = notes.dump();
    return verdict;
}

}  // namespace

Verdict judgeReplay(const ReplayRun& run, const std::optional<std::string>& givenName,
                    Milliseconds receivedAt) {
    Verdict verdict;
    switch (run.end) {
        case ReplayRun::End::NotRun:
            verdict = refused("the replay could not be started");
            break;
        case ReplayRun::End::OverItsLimits:
            verdict =
                refused("the replay went over the verifier's limits (time, processor or memory)");
            break;
        case ReplayRun::End::Exited:
            if (run.exitStatus == refusedStatus) {
                verdict = refused("the recording cannot be replayed: " + runnerSays(run.errors));
            } else if (run.exitStatus == disagreedStatus) {
                verdict =
                    refused("the replay disagrees with the recording: " + runnerSays(run.errors));
            } else if (run.exitStatus == fatalErrorStatus || run.exitStatus == 0) {
                try {
                    const Json report = Json::parse(run.report);
                    if (!report.at("fatal").is_null()) {
                        verdict = refused("the game stopped with an error in the replay: " +
                                          report.at("fatal").get<std::string>());
                    } else {
                        verdict = judgeEndedGame(run, givenName, receivedAt);
                    }
                } catch (const Json::exception&) {
                    verdict = refused("the replay's report cannot be read");
                }
            } else {
                verdict = refused("the replay ended with status " + std::to_string(run.exitStatus));
            }
            break;
    }
    verdict.verificationTime = run.runTime;
    return verdict;
}

}  // namespace pinwheel::scoreboard
