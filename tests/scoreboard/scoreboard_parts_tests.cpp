// The scoreboard's parts on their own: a name sent with a submission becomes what the game's own
// name entry would have stored (checked against the services' line split, which the server does
// not link); the verdict on every way a replay can end; the command line.

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>

#include "entry_names.h"
#include "machine/machine.h"
#include "recording_check.h"
#include "replay_verdict.h"
#include "server_options.h"
#include "text/line_split.h"

namespace pinwheel::scoreboard {
namespace {

// What the game stores for a typed line: its one text item, without double quotes and
// character 26; none where the entry refuses the line.
std::optional<std::string> gameStores(std::string_view line) {
    // One slot asks splitLine for a single text item. A line it does not accept gives nullopt
    // here, which stands for the entry refusing the line.
    std::array<LineItem, 1> items{};
    if (splitLine(line, items) != LineSplit::Accepted) {
        return std::nullopt;
    }
    std::string text = items[0].text;
    // The split has already dealt with quotes that enclose the item, so this takes out those still
    // inside its text. It has to come after the split, where quotes decide whether a comma
    // separates or belongs to the name.
    std::erase_if(text, [](char c) { return c == '"' || c == '\x1a'; });
    return text;
}

// gameStores is the yardstick and nameAsTyped the code under test: for the same line both must
// refuse, or both must arrive at the same name.
TEST(EntryNames, AreWhatTheGamesEntryStoresForTheSameLine) {
    // The lines vary padding, quotes that close, stay open or stand inside the name, commas within
    // and outside quotes, and control characters. The literals after \x1a and \x01 are split
    // because a hex escape takes in the hex digits that follow it: "\x1aB" would be read as one
    // character.
    const std::vector<std::string> lines = {
        "ANNA",
        "  ANNA  ",
        "\"ANNA\"",
        "\"  AN,NA \"",
        "AN,NA",
        "\"ANNA\" x",
        "\"ANNA\"   ",
        "\"ANNA",
        "",
        "   ",
        "A\"B",
        "\"A\"B\"",
        "A\x1a"
        "B",
        "x,",
        ",",
        "\"a\",\"b\"",
        "<script>",
        "'; DROP--",
        "a\x01"
        "b",
        "  \"q\"",
        "a  b  ",
        "\"\"",
        "\" unclosed , comma",
        "O'Neil",
    };
    for (const std::string& line : lines) {
        const std::optional<std::string> stored = gameStores(line);
        const auto taken = nameAsTyped(line);
        if (!stored) {
            EXPECT_TRUE(std::holds_alternative<NameRefused>(taken)) << '"' << line << '"';
            continue;
        }
        // An assertion that stops the test, since std::get on the next line would throw on a
        // refusal. The reason is fetched in the message, which is evaluated on failure alone.
        ASSERT_TRUE(std::holds_alternative<std::string>(taken))
            << '"' << line << "\": " << std::get<NameRefused>(taken).why;
        // The stored text is in the game's bytes and nameAsTyped answers in UTF-8, so the stored
        // side goes through nameText before the two are compared.
        EXPECT_EQ(std::get<std::string>(taken), nameText(*stored)) << '"' << line << '"';
    }
}

TEST(EntryNames, TakeOnlyWhatTheEntryTypesAndShowItsBytesAsCodePage437) {
    // Both letters exist in code page 437, so they come back unchanged from the way through the
    // game's bytes.
    EXPECT_EQ(std::get<std::string>(nameAsTyped("Zo\u00eb \u00a3")), "Zo\u00eb \u00a3");
    // Byte 0x89 is ë in code page 437; this is the direction used for names read from the game's
    // table.
    EXPECT_EQ(nameText("Zo\x89"), "Zo\u00eb");
    // Code page 437 has pictures for the control codes too: 1 is the smiling face and 3 the heart.
    // nameText shows a 3 although nameAsTyped refuses one, since showing and typing follow
    // different rules.
    EXPECT_EQ(nameText("\x01\x03"), "\u263a\u2665");
    // 255 characters is the longest name taken; the next list starts with 256, which is refused.
    EXPECT_EQ(std::get<std::string>(nameAsTyped(std::string(255, 'x'))), std::string(255, 'x'));
    // Besides the long name these are control characters the entry does not type, a lone first
    // byte of a two-byte UTF-8 sequence, and the euro sign, which code page 437 lacks. The last
    // one is built by count because a literal "\0" would arrive as an empty string, and an empty
    // line is another case.
    for (const std::string& refused :
         {std::string(256, 'x'), std::string("\x03"), std::string("\x1b"), std::string("a\rb"),
          std::string("\xc3"), std::string("\u20ac"), std::string(1, '\0')}) {
        EXPECT_TRUE(std::holds_alternative<NameRefused>(nameAsTyped(refused)))
            << refused.size() << " bytes";
    }
}

TEST(RecordingCheck, TellsGamesApartButNotTheirRunLines) {
    const std::string game = "pinwheel recording 1\nrun 2026-12-24 15:21:50\nbegin game 5\n";
    // Differs from the first in its run line alone, which says when or where the game was run and
    // not how it went. The digest has to leave that line out, or the same game could be entered
    // twice by editing it.
    const std::string sameGame = "pinwheel recording 1\nrun elsewhere\nbegin game 5\n";
    // Here the run line is the same and the game's start differs, so the digest must differ as
    // well.
    const std::string otherGame = "pinwheel recording 1\nrun 2026-12-24 15:21:50\nbegin game 6\n";
    EXPECT_EQ(gameDigest(game), gameDigest(sameGame));
    EXPECT_NE(gameDigest(game), gameDigest(otherGame));
    EXPECT_EQ(gameDigest(game).size(), 64u);
    // bodyProblem returns nullopt for a body it has nothing against, and otherwise a value that
    // says what is wrong.
    EXPECT_EQ(bodyProblem(game), std::nullopt);
    EXPECT_TRUE(bodyProblem(""));
    EXPECT_TRUE(bodyProblem("GIF89a"));
    // The length is passed because the text ends in a zero byte: 21 characters with the newline,
    // and the zero as the 22nd. Without it the string would stop before the zero and the case
    // would test nothing.
    EXPECT_TRUE(bodyProblem(std::string("pinwheel recording 1\n\0", 22)));
}

// --- Verdicts ---------------------------------------------------------------------------------

std::string report(bool cutOff, bool gameOver, int newRank, std::int64_t score = 1200,
                   const char* daily = nullptr, const char* fatal = nullptr) {
    // Mirrors the report the runner writes. The game is the second program, so the verdict has to
    // find it by its name and not take the first entry. exitStatus here follows from fatal, while
    // the status of the runner's process is set apart from it in exited. Both arms of each ?: are
    // made json values so that they share a type.
    nlohmann::json json = {{"exitStatus", fatal ? 1 : 0},
                           {"virtualMilliseconds", 90'000},
                           {"cutOff", cutOff},
                           {"daily", daily ? nlohmann::json(daily) : nlohmann::json(nullptr)},
                           {"fatal", fatal ? nlohmann::json(fatal) : nlohmann::json(nullptr)},
                           {"programs",
                            {{{"program", "prelude"}, {"exitStatus", 0}},
                             {{"program", "game"},
                              {"score", score},
                              {"level", 3},
                              {"gameOver", gameOver},
                              {"newRank", newRank}}}}};
    return json.dump();
}

ReplayRun exited(int status, std::string reportText, std::string table = "",
                 std::string errors = "") {
    ReplayRun run;
    run.end = ReplayRun::End::Exited;
    run.exitStatus = status;
    run.report = std::move(reportText);
    run.table = std::move(table);
    run.errors = std::move(errors);
    // An arbitrary figure that a later test looks for as the verdict's verificationTime.
    run.runTime = 42;
    return run;
}

// Row 2 fits the defaults of report: score 1200, level 3, and newRank 2 where a test passes it.
// Its name ends in byte 0x89, so a test can tell whether the table's bytes were turned into UTF-8.
constexpr std::string_view tableWithAnna =
    "1,\"ZEPHYR\",24000,9\r\n2,\"Ann\x89\",1200,3\r\n3,\"BREEZE\",800,4\r\n4,\"GUST\",400,2\r\n"
    "5,\"PUFF\",100,1\r\n";
// 2027-01-01 12:00 UTC.
constexpr Milliseconds sentAt = 1'798'804'800'000;

TEST(ReplayVerdicts, AcceptOnlyAGameThatEndedThroughItsTable) {
    struct Case {
        const char* what;
        ReplayRun run;
        std::string error;  // empty: accepted
    };
    // The remaining members keep their defaults: a run stopped at its limits is judged by its end,
    // with no report to read.
    ReplayRun limits;
    limits.end = ReplayRun::End::OverItsLimits;
    // Each error is a fragment the verdict's text must contain. In the expected texts the runner's
    // "headless: " prefix is gone and the file name recording.rec reads "the recording", so a
    // sender sees no name from the server's own files. The 999 case claims rank 2, but row 2 of
    // the table holds 1200, so result and table contradict each other. In the last case newRank is
    // 0: a finished game that missed the table still counts.
    const std::vector<Case> cases = {
        {"over its limits", limits, "over the verifier's limits"},
        {"not replayable",
         exited(2, "", "", "headless: recording.rec: line 7: not a sound \"key\" line\n"),
         "cannot be replayed: the recording: line 7: not a sound \"key\" line"},
        {"disagreeing",
         exited(3, report(false, true, 0), "",
                "headless: the replay went another way than recording.rec, line 40: score is 0 "
                "in the replay, 1 in the recording\n"),
         "the replay disagrees with the recording: the replay went another way than the "
         "recording, line 40: score is 0 in the replay, 1 in the recording"},
        {"fatal", exited(1, report(false, false, 0, 0, nullptr, "File not found")),
         "the game stopped with an error in the replay: File not found"},
        {"cut off", exited(0, report(true, false, 0)), "cut off before its end"},
        {"ended by Esc", exited(0, report(false, false, 0)), "never reached the high-score table"},
        {"closed before its name", exited(0, report(false, true, 2)),
         "ended before its name was typed"},
        {"a table without the result",
         exited(0, report(false, true, 2, 999), std::string(tableWithAnna)),
         "does not hold its result"},
        {"no report", exited(0, "{"), "report cannot be read"},
        {"another status", exited(9, report(false, true, 0)), "ended with status 9"},
        {"entered", exited(0, report(false, true, 2), std::string(tableWithAnna)), ""},
        {"not entered", exited(0, report(false, true, 0)), ""},
    };
    for (const Case& c : cases) {
        const Verdict verdict = judgeReplay(c.run, std::string("Given"), sentAt);
        EXPECT_EQ(verdict.accepted, c.error.empty()) << c.what << ": " << verdict.error;
        // Finding an empty string succeeds at position 0, so for the accepted cases this check
        // passes by itself and the one above decides.
        EXPECT_NE(verdict.error.find(c.error), std::string::npos)
            << c.what << ": " << verdict.error;
    }
}

TEST(ReplayVerdicts, TakeTheEntryFromWhatTheReplayWrote) {
    // A name is passed along here although the game asked for one, to show which of the two wins.
    const Verdict entered =
        judgeReplay(exited(0, report(false, true, 2), std::string(tableWithAnna)),
                    std::string("Given"), sentAt);
    ASSERT_TRUE(entered.accepted);
    EXPECT_EQ(entered.name, "Ann\u00eb") << "the typed name, not the one given";
    EXPECT_EQ(entered.score, 1200);
    EXPECT_EQ(entered.level, 3);
    EXPECT_EQ(entered.picture, 2);
    EXPECT_EQ(entered.verificationTime, 42);
    // The notes are JSON kept as text, so they are parsed before a figure from the report can be
    // compared.
    EXPECT_EQ(nlohmann::json::parse(entered.notes)["virtualMilliseconds"], 90'000);

    const Verdict given =
        judgeReplay(exited(0, report(false, true, 0)), std::string("Given"), sentAt);
    EXPECT_EQ(given.name, "Given");
    // Without a place in the game's table there is no picture, which is told apart from a picture
    // numbered 0.
    EXPECT_EQ(given.picture, std::nullopt);
    // With neither a typed nor a given name the entry is still accepted, under an empty name.
    EXPECT_EQ(judgeReplay(exited(0, report(false, true, 0)), std::nullopt, sentAt).name, "");
}

TEST(ReplayVerdicts, PutADailyGameInItsDaysTableOnlyWhenSentOnItsDay) {
    struct Case {
        const char* day;
        bool inItsTable;
    };
    // sentAt is noon on 1 January, and a day to either side is still taken: 31 December and 2
    // January get into their tables, 30 December and 3 January do not.
    for (const Case& c :
         {Case{"2027-01-01", true}, Case{"2026-12-31", true}, Case{"2027-01-02", true},
          Case{"2026-12-30", false}, Case{"2027-01-03", false}}) {
        const Verdict verdict =
            judgeReplay(exited(0, report(false, true, 0, 1200, c.day)), std::nullopt, sentAt);
        // The day decides about the daily table alone. A game outside the window is accepted too,
        // and its notes keep the day it was played for.
        ASSERT_TRUE(verdict.accepted) << c.day;
        EXPECT_EQ(verdict.daily.has_value(), c.inItsTable) << c.day;
        if (!c.inItsTable) {
            EXPECT_EQ(nlohmann::json::parse(verdict.notes)["dailySentAfterItsDay"], c.day);
        }
    }
}

// --- The command line -------------------------------------------------------------------------

const char* noEnvironment(const char* name) {
    // Stands in for getenv, returning null for an unset variable. HOME is the one it knows, so the
    // default store path has something to build on.
    return std::string_view(name) == "HOME" ? "/home/player" : nullptr;
}

ServerOptions parsed(std::vector<std::string> arguments) {
    // The last two arguments are the program's folder and the data folder; the default runner path
    // checked below is built from the first.
    return parseServerOptions(arguments, noEnvironment, "/opt/pw", "/opt/pw/data");
}

TEST(ServerCommandLine, DefaultsAndEveryOption) {
    const ServerOptions defaults = parsed({});
    EXPECT_EQ(defaults.store.kind, StoreAddress::Kind::Sqlite);
    // XDG_DATA_HOME is unset in this environment, so the path falls back to .local/share under
    // HOME.
    EXPECT_EQ(defaults.store.where,
              "/home/player/.local/share/pinwheel-scoreboard/scoreboard.sqlite");
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 8040);
    EXPECT_EQ(defaults.ratePerMinute, 60);
    EXPECT_EQ(defaults.runner, "/opt/pw/headless");
    EXPECT_FALSE(defaults.verifyOnly);
    // No value means the option was not given. That differs from 0, which is a valid choice, so
    // the two must not be merged into one number.
    EXPECT_EQ(defaults.workers, std::nullopt);
    EXPECT_EQ(parsed({"--workers", "0"}).workers, 0) << "an HTTP server alone";
    const ServerOptions all =
        parsed({"--db", "postgresql:host=/run/pg dbname=board", "--listen", "[::1]:9000", "--page",
                "/srv/page", "--rate", "0", "--verify-only", "--workers", "6", "--runner",
                "/x/headless", "--data", "/x/data"});
    EXPECT_EQ(all.store.kind, StoreAddress::Kind::Postgresql);
    EXPECT_EQ(all.store.where, "host=/run/pg dbname=board");
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // taken off: [::1]:9000 gives ::1 and 9000.
    EXPECT_EQ(all.host, "::1");
    EXPECT_EQ(all.port, 9000);
    EXPECT_EQ(all.pageFolder, "/srv/page");
    EXPECT_EQ(all.ratePerMinute, 0);
    EXPECT_TRUE(all.verifyOnly);
    EXPECT_EQ(all.workers, 6);
    EXPECT_EQ(all.runner, "/x/headless");
    EXPECT_EQ(all.dataFolder, "/x/data");
    // In the key=value form above the "postgresql:" prefix is cut off. Here it is part of the
    // connection URI, so the text has to stay whole.
    EXPECT_EQ(parsed({"--db", "postgresql://board@db/board"}).store.where,
              "postgresql://board@db/board");
    const auto xdg = [](const char* name) -> const char* {
        return std::string_view(name) == "XDG_DATA_HOME" ? "/data" : nullptr;
    };
    // XDG_DATA_HOME is used as it stands, without .local/share, and is enough where HOME is unset.
    EXPECT_EQ(parseServerOptions({}, xdg, ".", ".").store.where,
              "/data/pinwheel-scoreboard/scoreboard.sqlite");
}

TEST(ServerCommandLine, RefusesWhatItCannotUse) {
    // The refusals cover an unknown store, a store without a path, addresses lacking a host or a
    // port, a port above 65535, numbers out of range or not numbers, an option without its value
    // and an unknown option. --verify-only with 0 workers joins two settings that are valid alone
    // but would leave the process with nothing to do.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--db", "mysql:x"},
                                               {"--db", "sqlite:"},
                                               {"--listen", "8040"},
                                               {"--listen", "127.0.0.1:99999"},
                                               {"--listen", ":80"},
                                               {"--rate", "-1"},
                                               {"--rate", "many"},
                                               {"--workers", "-1"},
                                               {"--workers", "1025"},
                                               {"--verify-only", "--workers", "0"},
                                               {"--page"},
                                               {"--fast"}}) {
        // Another exception type fails the check as well. The message names the first argument,
        // which is there because none of the lists is empty.
        EXPECT_THROW(parsed(arguments), OptionError) << arguments[0];
    }
}

}  // namespace
}  // namespace pinwheel::scoreboard
