/*
 * Turns a plan into a recording by having the headless runner play a game from a generated key
 * script. The plan's seed yields the clock and the keys; make writes the script beside a copy of
 * the data files in a scratch folder, runs the runner there and reads back the recording, the JSON
 * report and the score table. A maker holds nothing but two absolute paths, and what a run writes
 * stays in its own folder, which is removed even when an exception leaves make. The functions at
 * the end work on a finished recording's text and start no process.
 */
#include "recording_maker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "spawn_list.h"

// POSIX leaves this declaration to the program; runIn passes it on so that the runner inherits the
// environment.
extern char** environ;

namespace pinwheel::testing {

namespace {

constexpr int firstTurnMs = 16'500;
// Within a turn the moves start at 0, Enter comes at 1,000 ms and the name from 1,100 ms. At most
// 39 moves, 20 ms apart, end at 760 ms, clear of the Enter.
constexpr int turnEveryMs = 1'500;
constexpr int turns = 60;
constexpr int keyGapMs = 20;
// Turns with random moves: fewer than a game can last (its block grows from 5 × 5 to the
// playfield's 10 × 10 one turn at a time), so the game ends in turns without them, where only
// the name comes between the Enters and nothing edits it once the name entry takes it.
constexpr int turnsWithMoves = 4;

// A file that cannot be opened reads as empty; a missing report then fails in the JSON parser.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the runner starts.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A table of five entries of score 0: every result enters it at rank 1.
constexpr std::string_view lowTable =
    "1,\"ALPHA\",0,0\r\n2,\"BRAVO\",0,0\r\n3,\"CHARLIE\",0,0\r\n4,\"DELTA\",0,0\r\n"
    "5,\"ECHO\",0,0\r\n";

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pinwheel-made-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error code matters in a destructor: an exception thrown here while another is under
        // way would end the program.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs a program in `folder`, waits for it and gives its exit status. Failing to start and dying
// by a signal are thrown, so a returned number is always one the program chose.
int runIn(const std::filesystem::path& folder, std::vector<std::string> words) {
    std::vector<char*> argv = spawnList(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order, so the change of folder must come first for the relative
    // "runner.err" below to land in the scratch folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "runner.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // posix_spawn searches no PATH, so the first word must be a path. It returns its error number
    // instead of setting errno, which is why `spawned` goes to strerror.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error(std::string("the runner cannot be started: ") +
                                 std::strerror(spawned));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        // A signal handled by this process can interrupt the wait while the child still runs, so
        // that case waits again.
        if (errno != EINTR) {
            throw std::runtime_error(std::string("the runner was lost: ") + std::strerror(errno));
        }
    }
    if (WIFSIGNALED(status)) {
        throw std::runtime_error("the runner was stopped by signal " +
                                 std::to_string(WTERMSIG(status)));
    }
    return WEXITSTATUS(status);
}

}  // namespace

std::string clockOf(const RecordingPlan& plan) {
    std::mt19937_64 random(plan.seed);
    char text[16];
    // The widest text, 23:59:59.99, takes 11 characters and its terminator, within the 16.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", static_cast<int>(random() % 24),
                  static_cast<int>(random() % 60), static_cast<int>(random() % 60),
                  static_cast<int>(random() % 100));
    return text;
}

std::string keyScriptOf(const RecordingPlan& plan) {
    // Another seed than clockOf uses, so the keys do not follow the same random sequence as the
    // clock: plan seed 1 gives 7920 here.
    std::mt19937_64 random(plan.seed * 7919 + 1);
    std::ostringstream script;
    script << "500 Space\n14000 Space\n";
    // The script stops at the Esc, so the typed name and the idle time play no part in such a
    // plan.
    if (plan.pressEscape) {
        script << firstTurnMs << " Esc\n";
        return script.str();
    }
    // The cursor starts right of the first block: the moves lean left and down, into it.
    constexpr std::array<const char*, 8> moves = {"Up",   "Down",  "Down",  "Left",
                                                  "Left", "Right", "Space", "Space"};
    for (int turn = 0; turn < turns; ++turn) {
        // With no idle time, turn 4 starts at 16,500 + 4 × 1,500 = 22,500 ms, has its Enter at
        // 23,500 and the name from 23,600.
        const int start = firstTurnMs + plan.idleMs + turn * turnEveryMs;
        const int keys = turn < turnsWithMoves ? static_cast<int>(random() % 40) : 0;
        for (int key = 0; key < keys; ++key) {
            script << start + key * keyGapMs << ' ' << moves[random() % moves.size()] << '\n';
        }
        script << start + 1'000 << " Enter\n";
        if (turn < turnsWithMoves) {
            continue;
        }
        // The name, a character at a time: the key buffer holds 15.
        int at = start + 1'100;
        for (const char character : plan.typedName) {
            // Byte 1 is a control character and is written by its key's name instead of between
            // quotes.
            if (static_cast<unsigned char>(character) == 1) {
                script << at << " Ctrl+A\n";
            } else {
                script << at << " \"" << character << "\"\n";
            }
            at += keyGapMs;
        }
    }
    return script.str();
}

// The runner is started in a scratch folder: relative paths are taken from here first.
RecordingMaker::RecordingMaker(const std::string& runner, const std::string& dataFolder)
    : runner_(std::filesystem::absolute(runner).string()),
      dataFolder_(std::filesystem::absolute(dataFolder).string()) {}

// Each step needs the one before: the data files, then the low table over them, the keys, the run,
// and only then the results. A failed step throws.
MadeRecording RecordingMaker::make(const RecordingPlan& plan) const {
    const ScratchFolder folder;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder_)) {
        // The run works on copies and leaves the shared data folder as it was. That folder must
        // hold regular files only, since copy_file throws on a subfolder.
        std::filesystem::copy_file(entry.path(), folder.path() / entry.path().filename());
    }
    // Written after the copying, so it replaces a table that came with the data.
    if (plan.lowTable) {
        writeAll(folder.path() / "hscore.sco", std::string(lowTable));
    }
    writeAll(folder.path() / "keys.txt", keyScriptOf(plan));
    std::vector<std::string> words = {runner_,    "game",     "--keys",   "keys.txt",
                                      "--record", "made.rec", "--report", "made.json"};
    // The run gets either a clock or a day, never both.
    if (plan.daily.empty()) {
        words.insert(words.end(), {"--clock", clockOf(plan)});
    } else {
        words.insert(words.end(), {"--daily", plan.daily});
    }
    for (const std::string& pause : plan.pauses) {
        words.insert(words.end(), {"--pause", pause});
    }
    for (const std::string& stall : plan.stalls) {
        words.insert(words.end(), {"--stall", stall});
    }
    const int status = runIn(folder.path(), words);
    if (status != 0) {
        // The runner's messages are read into the exception now, because the folder is deleted as
        // it leaves.
        throw std::runtime_error("the runner failed (" + std::to_string(status) +
                                 "): " + readAll(folder.path() / "runner.err"));
    }
    MadeRecording made;
    made.bytes = readAll(folder.path() / "made.rec");
    const nlohmann::json report = nlohmann::json::parse(readAll(folder.path() / "made.json"));
    for (const nlohmann::json& program : report.at("programs")) {
        // Other programs in the report are passed over; without a "game" among them the fields
        // keep their defaults, such as a score of -1.
        if (program.at("program") == "game") {
            made.score = program.at("score");
            made.level = program.at("level");
            made.newRank = program.at("newRank");
            made.gameOver = program.at("gameOver");
        }
    }
    made.pauses = report.at("pauses").at("count");
    made.pauseSeconds = report.at("pauses").at("seconds");
    made.stalls = report.at("stalls").at("count");
    made.stallSeconds = report.at("stalls").at("seconds");
    // Rank 0 means the result entered no table. Otherwise the table the run left behind is read
    // down to the line of that rank.
    if (made.newRank > 0) {
        const std::string table = readAll(folder.path() / "hscore.sco");
        std::istringstream lines(table);
        std::string line;
        for (int rank = 1; rank <= made.newRank && std::getline(lines, line); ++rank) {
            if (rank == made.newRank) {
                const std::size_t open = line.find('"');
                // The text between the first two quotes: in a line starting 1,"BENCH", they stand
                // at 2 and 8, so five characters are taken from 3.
                made.tableName = line.substr(open + 1, line.find('"', open + 1) - open - 1);
            }
        }
    }
    return made;
}

// Raises the first score check by one, say 420 to 421, and leaves the rest of the recording as it
// was. The pattern takes in the newlines on both sides, so both are put back.
std::string withScoreCheckRaised(const std::string& recording) {
    std::smatch match;
    const std::regex check("\ncheck score ([0-9]+)\n");
    if (!std::regex_search(recording, match, check)) {
        throw std::runtime_error("a recording without its score check");
    }
    const long long raised = std::stoll(match[1]) + 1;
    return match.prefix().str() + "\ncheck score " + std::to_string(raised) + "\n" +
           match.suffix().str();
}

std::string cutShort(const std::string& recording) {
    // Up to the game's last line of progress: its end is gone.
    const std::size_t last = recording.rfind("\nat ");
    // Searching from `last + 1` skips the newline in front of "at " and finds the one ending that
    // line, which is kept.
    return recording.substr(0, recording.find('\n', last + 1) + 1);
}

std::string spoilt(const std::string& recording) {
    std::string text = recording;
    const std::size_t key = text.find("\nkey ");
    // Alters the first key line's keyword to one of the same length, so nothing after it shifts.
    // The recording must hold at least one key line.
    text.replace(key + 1, 4, "kez ");
    return text;
}

}  // namespace pinwheel::testing
