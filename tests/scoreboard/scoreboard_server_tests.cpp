// The scoreboard server as a client meets it, on a free loopback port, with the store that
// run_with_store.sh names (SQLite, or a private PostgreSQL cluster): real recordings made by the
// runner are verified to the score their replays give; a raised score check, a spoilt, cut
// short, oversized, empty or binary body, a game that never reached the table and a game sent
// twice are each refused with their status, and the server answers on; names are kept as the
// game keeps them and stay text in the JSON; a day's daily game goes into its day's table; a
// sender past the rate is turned away.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/daily_game.h"
#include "recording_maker.h"
#include "server_process.h"
#include "spawn_list.h"

// POSIX leaves the declaration of this variable to the program. It is handed on when the
// verify-only worker is started, so that the worker inherits the test's environment.
extern char** environ;

namespace pinwheel::testing {
namespace {

using Json = nlohmann::json;

constexpr const char* recordingType = "application/octet-stream";
// The longest settled waits for a verdict. It is generous because a verdict needs a full replay of
// the game and several may be queued.
constexpr auto verdictLimit = std::chrono::seconds(120);

// Keeps the characters that a URL allows unescaped and writes each other byte as % and two hex
// digits, so names with spaces, &, control characters or broken UTF-8 reach the server byte for
// byte.
std::string percentEncoded(std::string_view text) {
    std::string encoded;
    constexpr std::string_view hex = "0123456789ABCDEF";
    for (const char c : text) {
        // char may be signed. A byte of 0x80 or more would then be negative, which isalnum does
        // not accept and which would index before the start of hex.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            // For example ë is the bytes C3 AB in UTF-8: 0xC3 >> 4 is 12, giving C, and 0xC3 & 15
            // is 3, so the first byte becomes %C3 and the whole letter %C3%AB.
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

// Uses UTC and not the local zone, because near midnight a local date could differ from the day
// the server counts by.
std::string todayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A date such as 2027-01-01 takes 10 characters and the closing zero, so 16 is enough.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// One JSON answer: the status, the parsed body, and the raw text for failure messages and checks
// on the bytes themselves. A status of 0 means that no answer came.
struct Answer {
    int status = 0;
    Json body;
    std::string text;
};

// The tests share one server and one store, so entries from earlier tests are present in later
// ones. A test may therefore not expect an empty table, and its recording must differ from those
// already sent in more than the run line, or it is answered 409.
class ScoreboardServer : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture object for each test, so what has to last for the whole suite
    // is static.
    static inline std::filesystem::path scratch;
    static inline std::unique_ptr<ServerProcess> server;
    static inline std::unique_ptr<RecordingMaker> maker;

    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pinwheel-board-XXXXXX");
        // mkdtemp replaces the X characters in the given buffer, so it gets the string's own data,
        // and scratch is set only once the final name is in it.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        maker = std::make_unique<RecordingMaker>(PINWHEEL_HEADLESS, PINWHEEL_DATA_DIR);
        // The page that the server hands out for "/"; its title is what the page test looks for.
        std::ofstream(scratch / "index.html") << "<!doctype html><title>Pinwheel</title>\n";
        // A rate of 0 turns the limit off, since the suite sends many recordings from one address.
        // Three workers let the server verify while it answers. The server starts after index.html
        // has been written to its page folder.
        server = std::make_unique<ServerProcess>(
            PINWHEEL_SCOREBOARD, storeUnderTest(scratch.string()),
            std::vector<std::string>{"--workers", "3", "--rate", "0", "--page", scratch.string()},
            (scratch / "server.err").string());
    }
    static void TearDownTestSuite() {
        // The server is missing when the setup stopped early, and the teardown runs even then.
        if (server) {
            EXPECT_EQ(server->stop(), 0) << "the server did not end in order";
        }
        // The process has to be gone before its folder is removed, because with SQLite the store
        // lies in there.
        server.reset();
        // This overload reports through the code instead of throwing, so a leftover file does not
        // fail the suite.
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    // Makes a new connection for each call, so a request that went wrong cannot disturb the next.
    // Port 0 stands for the suite's own server; tests that start another pass its port.
    static httplib::Client client(int port = 0) {
        httplib::Client connection("127.0.0.1", port == 0 ? server->port() : port);
        connection.set_read_timeout(std::chrono::seconds(30));
        return connection;
    }

    static Answer parsed(const httplib::Result& result) {
        Answer answer;
        // Nothing came back at all, such as on a refused connection. The failure is recorded here
        // and the caller gets status 0, which no expectation matches.
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return answer;
        }
        answer.status = result->status;
        answer.text = result->body;
        // The last argument turns exceptions off: text that is not JSON gives a discarded value,
        // which the next line reports together with the text.
        answer.body = Json::parse(result->body, nullptr, false);
        EXPECT_FALSE(answer.body.is_discarded()) << "not JSON: " << result->body;
        // Applies to errors too, since refusals come through here as well. The page and a
        // downloaded recording are not JSON, so tests fetch those with client directly.
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        return answer;
    }

    static Answer post(const std::string& body, const std::optional<std::string>& name = {},
                       const char* type = recordingType, int port = 0) {
        // Without a name the parameter is left out entirely, which is not the same request as one
        // with an empty name.
        const std::string path =
            "/api/recordings" + (name ? "?name=" + percentEncoded(*name) : std::string());
        return parsed(client(port).Post(path.c_str(), body, type));
    }

    static Answer get(const std::string& path, int port = 0) {
        return parsed(client(port).Get(path.c_str()));
    }

    // A submission's final answer: at once, or through its pending state.
    static Answer settled(Answer answer, int port = 0) {
        // Asks every 100 ms while the submission is pending. An answer other than 202 skips the
        // loop, so callers can wrap any post in this, whether the server decided at once or later.
        const auto deadline = std::chrono::steady_clock::now() + verdictLimit;
        while (answer.status == 202 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Answer state =
                get("/api/submissions/" + std::to_string(answer.body["id"].get<long long>()), port);
            if (state.body["status"] != "pending") {
                // The question about a state is itself answered 200. The status is rewritten to
                // what the post would have returned had it been decided at once, 201 or 422, so
                // tests compare one number for both ways.
                state.status = state.body["status"] == "accepted" ? 201 : 422;
                return state;
            }
        }
        // When the time runs out this is still the first answer with its 202, so the caller's
        // status check fails and shows it.
        return answer;
    }

    // A small read request, used after each bad body to show that the server survived it.
    static void expectServerAnswers() {
        EXPECT_EQ(get("/api/scores?limit=1").status, 200) << "the server no longer answers";
    }

    static MadeRecording make(RecordingPlan plan) { return maker->make(plan); }
};

TEST_F(ScoreboardServer, RealRecordingsAreVerifiedToTheScoresTheirReplaysGive) {
    std::vector<std::pair<MadeRecording, Json>> sent;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        RecordingPlan plan;
        plan.seed = seed;  // 2 and 5 clear a line
        plan.typedName = "P" + std::to_string(seed);
        // Seeds 4 and 8 keep the table they brought, the others get a lowered one that is easier
        // to enter. Both sources of the entry's name are meant to occur among the eight.
        plan.lowTable = seed % 4 != 0;  // some do not enter the table they brought
        const MadeRecording made = make(plan);
        // A game that did not reach its end would be refused, and the checks below would fail for
        // the wrong reason.
        ASSERT_TRUE(made.gameOver);
        const Answer answer = settled(post(made.bytes, "Given" + std::to_string(seed)));
        ASSERT_EQ(answer.status, 201) << answer.text;
        EXPECT_EQ(answer.body["status"], "accepted");
        EXPECT_EQ(answer.body["score"], made.score) << answer.text;
        EXPECT_EQ(answer.body["level"], made.level);
        // The name the game asked for, else the one sent with it.
        EXPECT_EQ(answer.body["name"],
                  made.newRank > 0 ? plan.typedName : "Given" + std::to_string(seed));
        // The picture belongs to a place in the game's own table, so it is null where the game
        // gave none.
        EXPECT_EQ(answer.body["picture"].is_null(), made.newRank == 0);
        EXPECT_TRUE(answer.body["daily"].is_null());
        sent.emplace_back(made, answer.body);
    }
    // If all eight games had scored 0, the score checks above would prove little. This fails when
    // a change to the game or the maker empties them of meaning.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& s) {
        return s.first.score > 0;
    })) << "no game of these scores";
    // 1000 is the largest limit the server takes, 1001 being refused further down. It makes room
    // for the entries of other tests in the shared store.
    const Answer table = get("/api/scores?limit=1000");
    ASSERT_EQ(table.status, 200);
    ASSERT_TRUE(table.body.is_array());
    // The largest value lets the first row pass whatever its score is.
    long long previousScore = std::numeric_limits<long long>::max();
    long long previousId = 0;
    for (std::size_t index = 0; index < table.body.size(); ++index) {
        const Json& entry = table.body[index];
        // Ranks run without gaps or repeats, so two entries with equal scores still have different
        // ranks.
        EXPECT_EQ(entry["rank"], index + 1);
        const long long score = entry["score"];
        const long long id = entry["id"];
        // Higher scores come first, and among equal scores the smaller id, which is the earlier
        // submission. Rows of 900 (id 7), 900 (id 9) and 400 (id 2) are in order; with 9 before 7
        // they would not be.
        EXPECT_TRUE(score < previousScore || (score == previousScore && id > previousId))
            << "not in rank order at " << index;
        previousScore = score;
        previousId = id;
    }
    for (const auto& [made, entry] : sent) {
        const auto listed = std::find_if(table.body.begin(), table.body.end(),
                                         [&](const Json& row) { return row["id"] == entry["id"]; });
        ASSERT_NE(listed, table.body.end()) << "entry " << entry["id"] << " is not in the table";
        // The rank it was told has moved with the entries after it; the table and the
        // submission agree now.
        EXPECT_EQ((*listed)["rank"], get("/api/submissions/" + entry["id"].dump()).body["rank"]);
        EXPECT_EQ((*listed)["score"], made.score);
        // Fetched without parsed, because the answer is the recording itself and not JSON. dump
        // writes the numeric id as plain digits for the path.
        const auto recording = client().Get(("/api/recordings/" + entry["id"].dump()).c_str());
        ASSERT_TRUE(recording);
        EXPECT_EQ(recording->status, 200);
        // Compared byte for byte, so a change of line ends or encoding on the way through the
        // store would show.
        EXPECT_EQ(recording->body, made.bytes) << "the recording is not given back as sent";
    }
}

TEST_F(ScoreboardServer, ARecordingWhoseScoreCheckIsRaisedByOneIsRefused) {
    RecordingPlan plan;
    plan.seed = 5;  // a game that scores
    plan.typedName = "CHEAT";
    const MadeRecording made = make(plan);
    // The refusal below has to name two different scores that both come from this game, so the
    // seed must still give one that scores.
    ASSERT_GT(made.score, 0);
    // Alters the score that the recording claims and leaves the moves alone. The replay then
    // reaches the true score and differs from the file by exactly one.
    const Answer answer = settled(post(withScoreCheckRaised(made.bytes)));
    ASSERT_EQ(answer.status, 422) << answer.text;
    EXPECT_EQ(answer.body["status"], "refused");
    // The text has to give both figures, the replayed score and the claimed one, so the sender can
    // see where they part.
    const std::string error = answer.body["error"];
    EXPECT_NE(error.find("score is " + std::to_string(made.score) + " in the replay, " +
                         std::to_string(made.score + 1) + " in the recording"),
              std::string::npos)
        << error;
    // The refusal is stored with its reason, so asking again by id gives the same answer as the
    // first time.
    const Answer state = get("/api/submissions/" + answer.body["id"].dump());
    EXPECT_EQ(state.body["status"], "refused");
    EXPECT_EQ(state.body["error"], error);
    // A refused recording is not handed out, although its submission is still known.
    EXPECT_EQ(get("/api/recordings/" + answer.body["id"].dump()).status, 404);
    // The true game is still taken.
    EXPECT_EQ(settled(post(made.bytes)).body["score"], made.score);
}

TEST_F(ScoreboardServer, BodiesThatAreNoWholeGameAreRefusedWithTheirStatusAndTheServerAnswersOn) {
    RecordingPlan plan;
    plan.seed = 21;
    plan.typedName = "WHOLE";
    const MadeRecording whole = make(plan);
    RecordingPlan escaped;
    escaped.seed = 22;
    escaped.pressEscape = true;
    const MadeRecording esc = make(escaped);
    ASSERT_FALSE(esc.gameOver);
    std::string binary;
    // 37 is odd and so shares no factor with 256: the values 0, 37, 74 and on wrap round and go
    // through all 256 bytes before they repeat, 16 times in 4096. Zero bytes and line ends are
    // thus among them.
    for (int byte = 0; byte < 4096; ++byte) {
        binary += static_cast<char>(byte * 37 % 256);
    }
    std::string oversized = whole.bytes;
    // The limit is 1 MiB, or 1,048,576 bytes. Lines of 7 bytes are added until the body is just
    // past it, so the case stays near the boundary.
    while (oversized.size() <= (1u << 20)) {
        oversized += "at 1 2\n";
    }
    std::string anotherRunLine = whole.bytes;
    // The searched text is 5 characters long, so adding 5 lands on the first character after "run
    // ". Eight characters are replaced by eight, and nothing outside that line changes.
    anotherRunLine.replace(anotherRunLine.find("\nrun ") + 5, 8, "elsewhen");
    struct Case {
        const char* what;
        std::string body;
        const char* type;
        int status;
        std::string error;
    };
    // Each case names the status and a fragment of the reason. Size and content type give 413,
    // contents that are no acceptable game give 422. Cutting three bytes takes off the last line
    // end and part of the line, unlike the case cut short, which is reported by the line it ends
    // after. Some bodies can be told at a glance and others need a replay, which settled hides.
    const std::vector<Case> cases = {
        {"spoilt", spoilt(whole.bytes), recordingType, 422,
         "cannot be replayed: the recording: line"},
        {"cut short", cutShort(whole.bytes), recordingType, 422, "is cut short after line"},
        {"cut off in a line", whole.bytes.substr(0, whole.bytes.size() - 3), recordingType, 422,
         "the last line is cut off"},
        {"another version",
         "pinwheel recording 9\n" + whole.bytes.substr(whole.bytes.find('\n') + 1), recordingType,
         422, "another version"},
        {"oversized", oversized, recordingType, 413, "over 1 MiB"},
        {"empty", "", recordingType, 422, "the body is empty"},
        {"binary", binary, recordingType, 422, "no recording of this game"},
        {"binary with a recording's first line", "pinwheel recording 1\n" + binary, recordingType,
         422, "no recording of this game"},
        {"ended by Esc", esc.bytes, recordingType, 422, "never reached the high-score table"},
        {"sent as a form", whole.bytes, "application/x-www-form-urlencoded", 413,
         "application/octet-stream"},
    };
    for (const Case& c : cases) {
        const Answer answer = settled(post(c.body, std::nullopt, c.type));
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.text;
        // A missing error field reads as an empty text, in which none of the fragments is found,
        // so the check fails instead of throwing.
        EXPECT_NE(answer.body.value("error", "").find(c.error), std::string::npos)
            << c.what << ": " << answer.text;
        expectServerAnswers();
    }
    // The whole game goes last: its damaged variants, refused before, must not make it count as
    // sent.
    const Answer first = settled(post(whole.bytes));
    ASSERT_EQ(first.status, 201) << first.text;
    // The same bytes, and the same game under another run line, are both answered 409 with the
    // first entry's id. That comes directly from the post, so there is no verdict to wait for.
    for (const std::string& again : {whole.bytes, anotherRunLine}) {
        const Answer twice = post(again);
        EXPECT_EQ(twice.status, 409) << twice.text;
        EXPECT_EQ(twice.body["id"], first.body["id"]);
    }
}

// A request whose body stops short of its Content-Length, the connection then closed.
TEST_F(ScoreboardServer, ARequestCutOffMidwayLeavesNothingAndTheServerAnswersOn) {
    // A bare socket, because an HTTP client library would send a Content-Length that fits its
    // body.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request =
        "POST /api/recordings HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/octet-stream\r\nContent-Length: 5000\r\n\r\npinwheel recording 1\nrun x\n";
    // The header promises 5000 bytes and 27 follow, so the server is left waiting for the rest.
    ASSERT_EQ(::write(socket, request.data(), request.size()),
              static_cast<ssize_t>(request.size()));
    ::shutdown(socket, SHUT_WR);
    // Only the sending side was closed above, so the server sees the end of the data and can still
    // reply. Reading until it closes too makes sure it has finished with this request before the
    // next one tests it.
    char reply[512];
    while (::read(socket, reply, sizeof reply) > 0) {
    }
    ::close(socket);
    const Answer scores = get("/api/scores?limit=1000");
    EXPECT_EQ(scores.status, 200);
}

TEST_F(ScoreboardServer, TypedNamesAreKeptAsTheGameStoredThemAndStayTextInTheJson) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    // Markup and SQL must come back as the letters typed, neither escaped into something else nor
    // cut. The literals around \x01 are split because "\x01e" would be read as one hex escape.
    const std::vector<Case> cases = {
        {"<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"'; DROP TABLE submissions; --", "'; DROP TABLE submissions; --"},
        {"Ann\x01"
         "e",
         "Ann\u263a"
         "e"},  // Ctrl+A: the game stores and shows its smiling face
        {"O'Neil & <b>", "O'Neil & <b>"},
    };
    std::uint64_t seed = 300;
    for (const Case& c : cases) {
        RecordingPlan plan;
        plan.seed = ++seed;
        plan.typedName = c.typed;
        const MadeRecording made = make(plan);
        // The game asks for a name only when the result enters its table. Without a rank the typed
        // name would not be in the recording at all.
        ASSERT_GT(made.newRank, 0);
        const Answer answer = settled(post(made.bytes));
        ASSERT_EQ(answer.status, 201) << answer.text;
        EXPECT_EQ(answer.body["name"], c.shown) << answer.text;
        for (const char character : answer.text) {
            // JSON demands that control characters in strings are escaped. The cast matters
            // because the bytes of UTF-8 letters are 0x80 and above, which a signed char would
            // hold as negative numbers and fail here.
            EXPECT_GE(static_cast<unsigned char>(character), 0x20) << "a raw control character";
        }
    }
}

TEST_F(ScoreboardServer, NamesSentWithAGameThatAskedForNoneAreHeldToTheGamesRules) {
    struct Case {
        std::string given;
        int status;
        std::string shownOrError;
    };
    // These names come with the request and obey the rules of the game's entry line: quotes are
    // dropped, outer blanks trimmed, and a comma is taken inside enclosing quotes but refused
    // outside them. Refusals name the offending character by its code point, such as U+000A for a
    // line break.
    const std::vector<Case> cases = {
        {"Bob \"the\" O'Neil", 201, "Bob the O'Neil"},
        {"\"quoted, with a comma\"", 201, "quoted, with a comma"},
        {"<script>alert('x')</script>", 201, "<script>alert('x')</script>"},
        {"Robert'); DROP TABLE submissions;--", 201, "Robert'); DROP TABLE submissions;--"},
        {"  padded  ", 201, "padded"},
        {"A\x01"
         "B",
         201,
         "A\u263a"
         "B"},
        {"Zo\u00eb", 201, "Zo\u00eb"},
        {"a,b", 422, "comma"},
        {"line\nbreak", 422, "U+000A"},
        {"tab\there", 422, "U+0009"},
        {"snow\u2603man", 422, "U+2603"},
        {std::string(256, 'x'), 422, "at most 255"},
        {"\xff\xfe", 422, "not UTF-8"},
    };
    std::uint64_t seed = 400;
    for (const Case& c : cases) {
        RecordingPlan plan;
        plan.seed = ++seed;
        plan.lowTable = false;  // the shipped table: these results enter none
        const MadeRecording made = make(plan);
        // Had the game entered a table it would have asked for a name itself, and the one sent
        // along would not be used.
        ASSERT_EQ(made.newRank, 0);
        const Answer answer = settled(post(made.bytes, c.given));
        EXPECT_EQ(answer.status, c.status) << c.given << ": " << answer.text;
        // An accepted name is compared in full, a refusal by a fragment of its error, so the
        // wording round it may change.
        const std::string field = c.status == 201 ? "name" : "error";
        const std::string value = answer.body.value(field, "");
        if (c.status == 201) {
            EXPECT_EQ(value, c.shownOrError) << c.given;
        } else {
            EXPECT_NE(value.find(c.shownOrError), std::string::npos) << c.given << ": " << value;
        }
    }
}

TEST_F(ScoreboardServer, TodaysDailyGameGoesIntoTodaysTableAndAnotherClockIsRefused) {
    // Read once and used for the plan and for the questions below, so they agree even if midnight
    // passes during the test.
    const std::string today = todayUtc();
    RecordingPlan plan;
    plan.seed = 500;
    plan.typedName = "DAILY";
    plan.daily = today;
    const MadeRecording made = make(plan);
    const Answer answer = settled(post(made.bytes));
    ASSERT_EQ(answer.status, 201) << answer.text;
    EXPECT_EQ(answer.body["daily"], today);
    // The exact rank is left open because the store may hold other games of the day.
    EXPECT_GE(answer.body["dailyRank"].get<long long>(), 1);
    const Answer day = get("/api/scores?daily=" + today);
    ASSERT_EQ(day.status, 200);
    EXPECT_TRUE(std::any_of(day.body.begin(), day.body.end(),
                            [&](const Json& row) { return row["id"] == answer.body["id"]; }));
    // Finding the new entry is not enough: a server that ignored the parameter would list it among
    // games of other days.
    for (const Json& row : day.body) {
        EXPECT_EQ(row["daily"], today);
    }
    // A day without games is a valid question, answered with an empty list and not with 404.
    const Answer otherDay = get("/api/scores?daily=2001-01-01");
    EXPECT_EQ(otherDay.status, 200);
    EXPECT_TRUE(otherDay.body.empty());

    // The same day named, the game started a second later: another deal.
    std::string moved = made.bytes;
    // The searched text, line end included, is 12 characters long, so begin is the first digit of
    // the start time and end the line end after it.
    const std::size_t begin = moved.find("\nbegin game ") + 12;
    const std::size_t end = moved.find('\n', begin);
    const long long start = std::stoll(moved.substr(begin, end - begin));
    // The number counts nanoseconds, so a thousand million is one second. The named day stays as
    // it was, which leaves the start time as the one thing out of step with it.
    moved.replace(begin, end - begin, std::to_string(start + 1'000'000'000));
    const Answer refused = settled(post(moved));
    EXPECT_EQ(refused.status, 422);
    EXPECT_NE(refused.text.find("did not start at that day's clock"), std::string::npos)
        << refused.text;

    // A daily game sent long after its day counts in the all-time table only.
    RecordingPlan old = plan;
    old.seed = 501;
    old.daily = "2020-02-02";
    const Answer late = settled(post(make(old).bytes));
    ASSERT_EQ(late.status, 201) << late.text;
    EXPECT_TRUE(late.body["daily"].is_null());
}

// The pauses and the host stalls a game's replay noted come with its entry, in the submission's
// answer and in the table; a game without them says none.
TEST_F(ScoreboardServer, AnEntryTellsThePausesAndStallsOfItsGame) {
    RecordingPlan plan;
    plan.seed = 600;
    plan.typedName = "PAUSER";
    plan.pauses = {"5000:3000", "16000:1500"};  // in the logo and in the first turn
    plan.stalls = {"17000:400"};
    const MadeRecording made = make(plan);
    // Makes sure the maker really produced two pauses and a stall, or the comparisons below could
    // pass on zeros.
    ASSERT_EQ(made.pauses, 2);
    ASSERT_EQ(made.stalls, 1);
    const Answer paused = settled(post(made.bytes));
    ASSERT_EQ(paused.status, 201) << paused.text;
    // The same plan without interruptions, under a seed of its own so that it is a different game.
    RecordingPlan still = plan;
    still.seed = 601;
    still.pauses.clear();
    still.stalls.clear();
    const Answer plain = settled(post(make(still).bytes));
    ASSERT_EQ(plain.status, 201) << plain.text;

    const Answer table = get("/api/scores?limit=1000");
    ASSERT_EQ(table.status, 200);
    const auto listed = [&](const Json& answer) {
        const auto found = std::find_if(table.body.begin(), table.body.end(),
                                        [&](const Json& row) { return row["id"] == answer["id"]; });
        // A missing row becomes a null value, which the is_object checks below report; going
        // through the end iterator would be undefined.
        return found == table.body.end() ? Json() : *found;
    };
    // The submission's answer and the table row must tell the same story, so both go through the
    // same checks.
    for (const Json& entry : {paused.body, listed(paused.body)}) {
        ASSERT_TRUE(entry.is_object()) << paused.text;
        EXPECT_EQ(entry["pauses"]["count"], made.pauses) << entry.dump();
        EXPECT_DOUBLE_EQ(entry["pauses"]["seconds"].get<double>(), made.pauseSeconds);
        EXPECT_EQ(entry["stalls"]["count"], made.stalls) << entry.dump();
        EXPECT_DOUBLE_EQ(entry["stalls"]["seconds"].get<double>(), made.stallSeconds);
    }
    for (const Json& entry : {plain.body, listed(plain.body)}) {
        ASSERT_TRUE(entry.is_object()) << plain.text;
        // The field is present with a count of 0, so a reader of the table need not handle its
        // absence.
        EXPECT_EQ(entry["pauses"]["count"], 0) << entry.dump();
        EXPECT_EQ(entry["stalls"]["count"], 0) << entry.dump();
    }
}

TEST_F(ScoreboardServer, ASenderPastTheRateIsTurnedAwayAndThePageIsServed) {
    // A second server on the suite's store with its own limit of three a minute. Doing this on the
    // shared server would turn away the other tests' submissions.
    ServerProcess limited(PINWHEEL_SCOREBOARD, storeUnderTest(scratch.string()),
                          {"--workers", "1", "--rate", "3", "--page", scratch.string()},
                          (scratch / "limited.err").string());
    // Three empty bodies, each refused with 422, use up the allowance: a refused submission counts
    // too. The fourth is then turned away whatever it holds.
    for (int sent = 0; sent < 3; ++sent) {
        EXPECT_EQ(post("", std::nullopt, recordingType, limited.port()).status, 422);
    }
    // The raw result is kept because the Retry-After header is needed, which Answer does not
    // carry.
    const auto turnedAway =
        client(limited.port()).Post("/api/recordings", "pinwheel recording 1\n", recordingType);
    ASSERT_TRUE(turnedAway);
    EXPECT_EQ(turnedAway->status, 429);
    EXPECT_GE(std::stoi(turnedAway->get_header_value("Retry-After")), 1);
    EXPECT_EQ(parsed(turnedAway).body["error"],
              "too many submissions from this address: 3 a minute");
    EXPECT_EQ(client(limited.port()).Get("/api/scores")->status, 200) << "reading is not limited";
    const auto page = client(limited.port()).Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>Pinwheel</title>"), std::string::npos);
    // A path that climbs out of the page folder finds nothing.
    EXPECT_EQ(client(limited.port()).Get("/../../etc/passwd")->status, 404);
}

#ifdef PINWHEEL_SEND_RECORDING
// What one run of the program left behind: its exit status, or -1 if it did not start or did not
// exit by itself, and the first line it printed.
struct Said {
    int status = -1;
    std::string line;
};

// `send-recording ARGUMENTS…` with the settings in `configHome`.
Said sendRecording(const std::filesystem::path& configHome, std::vector<std::string> arguments) {
    std::vector<std::string> words = {PINWHEEL_SEND_RECORDING};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = spawnList(words);
    // The child's whole environment is this one variable, so the tester's own settings cannot leak
    // in. The list below points into this string, which therefore has to outlive the spawn.
    std::string home = "XDG_CONFIG_HOME=" + configHome.string();
    std::vector<char*> environment = {home.data(), nullptr};
    const std::filesystem::path output = configHome / "said.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to a file that is emptied first, so an earlier run's line cannot be
    // taken for this one's.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Comes after the open, because actions run in the order they were added: standard error joins
    // the file, and a message on either stream counts towards the single line.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    Said said;
    // posix_spawn returns 0 on success. Otherwise there is no child to wait for and the status
    // stays -1.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        said.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(output);
    std::getline(in, said.line);
    // After the first line the file must be at its end.
    EXPECT_TRUE(in.peek() == std::char_traits<char>::eof()) << "more than one line";
    return said;
}

TEST_F(ScoreboardServer, TheDesktopSendsTheLastOrTheGivenRecordingAndSaysTheAnswerInOneLine) {
    const std::filesystem::path config = scratch / "config";
    std::filesystem::create_directories(config / "pinwheel");
    const std::filesystem::path recordings = scratch / "recordings";
    std::filesystem::create_directories(recordings);
    RecordingPlan plan;
    plan.seed = 600;
    plan.typedName = "SENT";
    const MadeRecording made = make(plan);
    RecordingPlan escaped;
    escaped.seed = 601;
    escaped.pressEscape = true;
    // The game ended by Esc would be refused, so picking the wrong file shows at once. By plain
    // character order "-50-2.rec" comes before "-50.rec", as '-' sorts before '.', so a simple
    // sort by name would take this file for the newest instead of the one numbered 2.
    std::ofstream(recordings / "2026-12-24_15-21-50.rec") << make(escaped).bytes;
    std::ofstream(recordings / "2026-12-24_15-21-50-2.rec") << made.bytes;
    std::ofstream(scratch / "raised.rec") << withScoreCheckRaised(made.bytes);

    // The program's exit status is 0 when the game is on the board, 1 when the server refused it,
    // and 2 when nothing could be sent, as here without an address.
    EXPECT_EQ(sendRecording(config, {"--last", recordings.string()}).status, 2)
        << "no scoreboard_url yet";
    // The address ends in a slash, which must not spoil the path added to it. The temporary stream
    // closes at the end of the statement, so the settings are complete before the next run reads
    // them.
    std::ofstream(config / "pinwheel" / "pinwheel.conf")
        << "scoreboard_url = http://127.0.0.1:" << server->port() << "/\n";
    const Said newest = sendRecording(config, {"--last", recordings.string()});
    EXPECT_EQ(newest.status, 0) << newest.line;
    EXPECT_NE(newest.line.find("2026-12-24_15-21-50-2.rec: accepted: rank "), std::string::npos)
        << newest.line;
    // The score comes from the recording, but the level is written out: a different seed would
    // need this text looked at again.
    EXPECT_NE(newest.line.find(std::to_string(made.score) + " points at level 0, as \"SENT\""),
              std::string::npos)
        << newest.line;
    // Sending a game again counts as success for the caller, since the game is on the board either
    // way.
    const Said again = sendRecording(config, {(recordings / "2026-12-24_15-21-50-2.rec").string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.line.find("sent before, as submission"), std::string::npos) << again.line;
    const Said raised = sendRecording(config, {(scratch / "raised.rec").string()});
    EXPECT_EQ(raised.status, 1);
    EXPECT_NE(raised.line.find("refused: the replay disagrees with the recording"),
              std::string::npos)
        << raised.line;
    // A folder that does not exist leaves no recording to send, which gives 2 as well.
    EXPECT_EQ(sendRecording(config, {"--last", (scratch / "none").string()}).status, 2);
}
#endif

// An HTTP server without verifiers and a verify-only worker beside it on the same store: the
// submission waits, answered 202, until the worker verifies it.
TEST_F(ScoreboardServer, AVerifyOnlyWorkerVerifiesWhatAServerWithoutVerifiersStored) {
    // A store of its own, which the suite's server (and its verifiers) does not use: another
    // file, or the cluster's other database.
    const std::string suiteStore = storeUnderTest(scratch.string());
    // The SQLite store is a file name, so another file is enough. The PostgreSQL one is a list of
    // settings, to which the database name is added.
    const std::string store = suiteStore.starts_with("sqlite:")
                                  ? "sqlite:" + (scratch / "worker.sqlite").string()
                                  : suiteStore + " dbname=postgres";
    // With 0 workers this server stores submissions and verifies none, so the 202 below cannot
    // turn into a verdict by itself.
    ServerProcess front(PINWHEEL_SCOREBOARD, store, {"--workers", "0", "--rate", "0"},
                        (scratch / "front.err").string());
    RecordingPlan plan;
    plan.seed = 700;
    plan.typedName = "WORKER";
    const MadeRecording made = make(plan);
    const Answer waiting = post(made.bytes, std::nullopt, recordingType, front.port());
    ASSERT_EQ(waiting.status, 202) << waiting.text;
    EXPECT_EQ(waiting.body["status"], "pending");
    // The worker starts after the submission was stored, so it has to find work that was already
    // waiting. The store is all the two processes share.
    std::vector<std::string> words = {
        PINWHEEL_SCOREBOARD, "--verify-only", "--workers", "1", "--db", store};
    std::vector<char*> argv = spawnList(words);
    pid_t worker = 0;
    ASSERT_EQ(posix_spawn(&worker, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Asks the HTTP server and not the worker, which shows that a verdict written by one process
    // is seen by the other.
    const Answer settledAnswer = settled(waiting, front.port());
    ::kill(worker, SIGTERM);
    int status = 0;
    ::waitpid(worker, &status, 0);
    // The worker must answer SIGTERM by finishing with status 0. The verdict is checked after it
    // has been collected, so a failed check leaves no worker running.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the worker did not end in order";
    EXPECT_EQ(settledAnswer.status, 201) << settledAnswer.text;
    EXPECT_EQ(settledAnswer.body["name"], "WORKER");
    EXPECT_EQ(settledAnswer.body["score"], made.score);
}

TEST_F(ScoreboardServer, QuestionsItCannotAnswerAreSaidInJson) {
    struct Case {
        std::string path;
        int status;
    };
    // An id that is unknown or no number names nothing and gives 404, while a query value that
    // cannot be used gives 400. The limits 0 and 1001 lie just outside the accepted range, and
    // 2026-02-30 has the form of a date but is no day.
    const std::vector<Case> cases = {
        {"/api/submissions/999999999", 404}, {"/api/submissions/abc", 404},
        {"/api/scores?limit=0", 400},        {"/api/scores?limit=1001", 400},
        {"/api/scores?limit=ten", 400},      {"/api/scores?daily=2026-02-30", 400},
        {"/api/recordings/999999999", 404},  {"/api/nothing", 404},
    };
    for (const Case& c : cases) {
        const Answer answer = get(c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        // Unknown paths are included: a client can read the error field whichever way its question
        // failed.
        EXPECT_TRUE(answer.body.contains("error")) << c.path << ": " << answer.text;
    }
}

}  // namespace
}  // namespace pinwheel::testing
