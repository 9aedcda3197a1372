#pragma once

// Running the headless runner as a separate process in a scratch copy of data/, and reading what
// it leaves behind: its exit status and stderr, the JSON report, raw frame dumps, the tone list
// and the high-score table. The data files are read here on their own terms (picture files,
// palette text), not through the services, so a fault in the services shows as a mismatch.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_directory.h"
#include "spawn_list.h"

extern char** environ;

namespace pinwheel::testing {

inline const std::filesystem::path runnerPath{PINWHEEL_HEADLESS};
inline const std::filesystem::path dataPath{PINWHEEL_DATA_DIR};

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;
inline constexpr std::size_t screenPixels = screenWidth * screenHeight;
inline constexpr std::size_t paletteComponents = 768;
inline constexpr int cellPixels = 16;

// How a run of the runner ended.
struct RunResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string errors;
};

// Runs `runner ARGUMENTS` in the current directory, stdout and stderr into files there.
inline RunResult runRunner(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{runnerPath.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = spawnList(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "runner.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "runner.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << runnerPath;
        return result;
    }
    int waitStatus = 0;
    waitpid(child, &waitStatus, 0);
    if (WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    }
    result.errors = readFileBytes("runner.err");
    return result;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// A scratch directory holding a copy of every data file.
class RunDirectory : public ScratchDirectory {
  public:
    RunDirectory() {
        for (const auto& entry : std::filesystem::directory_iterator(dataPath)) {
            std::filesystem::copy_file(entry.path(), path() / entry.path().filename());
        }
    }
};

// The fields of the runner's report that the tests look at. The report is JSON written by the
// runner in one known layout; the run's own program's fields come first, and its call counts
// are the last "calls" object (the game's, which ends after any logo program).
struct Report {
    int exitStatus = -1;
    long long virtualMilliseconds = -1;
    bool cutOff = false;
    std::optional<std::string> fatal;
    std::string text;

    long long calls(const std::string& operation) const {
        const std::regex pattern("\"" + operation + "\": ([0-9]+)");
        long long count = -1;
        for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
             match != std::sregex_iterator(); ++match) {
            count = std::stoll((*match)[1]);
        }
        return count;
    }
};

inline Report readReport(const std::filesystem::path& file) {
    Report report;
    report.text = readFileBytes(file);
    std::smatch match;
    const auto field = [&](const std::string& name, const std::string& value) {
        return std::regex_search(report.text, match, std::regex("\"" + name + "\": " + value));
    };
    if (field("exitStatus", "(-?[0-9]+)")) {
        report.exitStatus = std::stoi(match[1]);
    }
    if (field("virtualMilliseconds", "([0-9]+)")) {
        report.virtualMilliseconds = std::stoll(match[1]);
    }
    report.cutOff = field("cutOff", "true");
    if (field("fatal", "\"([^\"]*)\"")) {
        report.fatal = match[1];
    }
    return report;
}

// The program ended by itself, without a fatal error, at `fromMs` or after and before `beforeMs`
// of the virtual clock.
inline void expectOwnEndBetween(const Report& report, long long fromMs, long long beforeMs) {
    EXPECT_FALSE(report.cutOff);
    EXPECT_EQ(report.fatal, std::nullopt);
    EXPECT_GE(report.virtualMilliseconds, fromMs);
    EXPECT_LT(report.virtualMilliseconds, beforeMs);
}

// A raw frame as the runner dumps it: the pixel indices, then the palette components.
struct Dump {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette;

    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * screenWidth + x)];
    }
};

inline Dump readDump(const std::filesystem::path& file) {
    const std::string bytes = readFileBytes(file);
    EXPECT_EQ(bytes.size(), screenPixels + paletteComponents) << file;
    Dump dump;
    if (bytes.size() == screenPixels + paletteComponents) {
        dump.pixels.assign(bytes.begin(), bytes.begin() + screenPixels);
        dump.palette.assign(bytes.begin() + screenPixels, bytes.end());
    }
    return dump;
}

// A picture file: a marker byte, two words, the data's length, and one image block: its width
// in bits (8 per pixel) and its height as little-endian 16-bit words, then the pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline Picture readPicture(const std::filesystem::path& file) {
    constexpr std::size_t fileHeaderBytes = 7;
    constexpr std::size_t blockHeaderBytes = 4;
    const std::string bytes = readFileBytes(file);
    Picture picture;
    if (bytes.size() < fileHeaderBytes + blockHeaderBytes) {
        ADD_FAILURE() << file << " is too short";
        return picture;
    }
    const auto word = [&](std::size_t at) {
        return static_cast<int>(static_cast<std::uint8_t>(bytes[at]) |
                                static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    };
    picture.width = word(fileHeaderBytes) / 8;
    picture.height = word(fileHeaderBytes + 2);
    const std::size_t first = fileHeaderBytes + blockHeaderBytes;
    const std::size_t count = static_cast<std::size_t>(picture.width * picture.height);
    EXPECT_GE(bytes.size(), first + count) << file;
    picture.pixels.assign(
        bytes.begin() + static_cast<std::ptrdiff_t>(first),
        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), first + count)));
    picture.pixels.resize(count);
    return picture;
}

// The whole numbers of a palette text file, in order.
inline std::vector<std::uint8_t> readPaletteText(const std::filesystem::path& file) {
    std::vector<std::uint8_t> components;
    std::string text = readFileBytes(file);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == ',' || c == '\r'; }, ' ');
    std::istringstream stream(text);
    for (int value = 0; stream >> value;) {
        components.push_back(static_cast<std::uint8_t>(value));
    }
    return components;
}

// One tone of the runner's tone list.
struct ListedTone {
    long long startMicroseconds = 0;
    int soundTicks = 0;
    int hz = 0;
};

inline std::vector<ListedTone> readTones(const std::filesystem::path& file) {
    std::vector<ListedTone> tones;
    std::istringstream stream(readFileBytes(file));
    for (ListedTone tone; stream >> tone.startMicroseconds >> tone.soundTicks >> tone.hz;) {
        tones.push_back(tone);
    }
    return tones;
}

// One record of the high-score table: picture, "name", score, level.
struct ScoreRecord {
    int picture = 0;
    std::string name;
    int score = 0;
    int level = 0;
    bool operator==(const ScoreRecord&) const = default;
};

// A table every result enters, at rank 1: a game then ends with a picture choice and a typed
// name.
inline const std::vector<ScoreRecord> lowTable = {
    {1, "ALPHA", 0, 0}, {2, "BRAVO", 0, 0}, {3, "CHARLIE", 0, 0},
    {4, "DELTA", 0, 0}, {5, "ECHO", 0, 0},
};

// A whole game with the logo program: its key wait takes the space bar typed during "Please
// wait...", its title picture the one at 14 s; six Enter turns grow the first block until the
// game is over, and the result, entered at rank 1 of the table above, gets picture 3 and a typed
// name.
inline constexpr std::string_view wholeGameWithLogoScript =
    "500 Space\n"
    "14000 Space\n"
    "16500 Right Down Space\n"
    "17000 Enter\n18000 Enter\n19000 Enter\n20000 Enter\n21000 Enter\n22000 Enter\n"
    "24000 Down Down Enter\n"
    "25000 \"ANNA\" Enter\n"
    "26000 Space\n";

inline std::ostream& operator<<(std::ostream& out, const ScoreRecord& record) {
    return out << record.picture << ",\"" << record.name << "\"," << record.score << ','
               << record.level;
}

inline std::vector<ScoreRecord> readScoreTable(const std::filesystem::path& file) {
    std::vector<ScoreRecord> records;
    const std::regex shape("([0-9]+),\"([^\"]*)\",([0-9]+),([0-9]+)");
    for (const std::string& line : linesOf(readFileBytes(file))) {
        std::smatch match;
        if (!std::regex_match(line, match, shape)) {
            ADD_FAILURE() << "not a high-score record: \"" << line << '"';
            continue;
        }
        records.push_back(
            {std::stoi(match[1]), match[2], std::stoi(match[3]), std::stoi(match[4])});
    }
    return records;
}

inline std::string scoreTableText(const std::vector<ScoreRecord>& records) {
    std::ostringstream text;
    for (const ScoreRecord& record : records) {
        text << record << "\r\n";
    }
    return text.str();
}

}  // namespace pinwheel::testing
