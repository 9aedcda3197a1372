// soak: plays many headless games in a row, in one process, with seeded random keys, in a
// scratch copy of the data files; checks every resolution, the high-score file after every game
// and the process's memory from the first games to the last. Exit status 0 when all held.
//
//   build/soak N [--seed S] [--data DIR] [--fresh-table-every K] [--no-prelude] [--keep]

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "soak_game.h"
#include "table_check.h"

namespace pinwheel::soak {

namespace {

// Kept apart from EXIT_FAILURE, so that a caller can tell a wrong command line from a run whose
// checks failed.
constexpr int usageStatus = 2;
// The longest window; a run of fewer than 200 games uses half its games for each window instead.
constexpr int memoryWindowGames = 100;
constexpr double memoryToleranceFraction = 0.01;
constexpr const char* usage =
    "usage: soak N [--seed S] [--data DIR] [--fresh-table-every K] [--no-prelude] [--keep]\n"
    "  N             games to play, each to its table or its Esc\n"
    "  --seed S      the run's seed (default 1); each game's keys and clock follow from it\n"
    "  --data DIR    the data files to copy into the scratch folder (default: the checkout's)\n"
    "  --fresh-table-every K\n"
    "                before every K-th game (default 10; 0: never) the table becomes five\n"
    "                entries of score 0, so that results of random keys keep entering it\n"
    "  --no-prelude  start no logo program\n"
    "  --keep        keep the scratch folder (it is kept anyway when a check fails)";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for __has_feature stands in an #if of its own, because a preprocessor without it could
// not parse the call even behind a defined() in the same condition.
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

struct Options {
    int games = 0;
    std::uint64_t seed = 1;
    std::filesystem::path data = PINWHEEL_DATA_DIR;
    int freshTableEvery = 10;
    bool prelude = true;
    bool keep = false;
};

// Gives nothing for an unknown option, an option whose value is missing, a second count, or a
// count that is absent or below 1. A value that is no number, or is out of range, makes the
// standard conversion throw, which main turns into the same usage message.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool haveCount = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // False for the last argument, so a trailing --seed skips its own branch and ends in the
        // refusal below instead of reading past the end.
        const bool hasValue = index + 1 < arguments.size();
        if (argument == "--seed" && hasValue) {
            options.seed = std::stoull(arguments[++index]);
        } else if (argument == "--data" && hasValue) {
            options.data = arguments[++index];
        } else if (argument == "--fresh-table-every" && hasValue) {
            options.freshTableEvery = std::stoi(arguments[++index]);
        } else if (argument == "--no-prelude") {
            options.prelude = false;
        } else if (argument == "--keep") {
            options.keep = true;
        } else if (!haveCount && !argument.empty() && argument[0] != '-') {
            options.games = std::stoi(argument);
            haveCount = options.games > 0;
            if (!haveCount) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return haveCount ? std::optional(options) : std::nullopt;
}

// A well-mixed seed for each game of the run (splitmix64).
std::uint64_t gameSeed(std::uint64_t runSeed, int game) {
    // The seed depends on the run's seed and the game's number alone, so game 7 plays from the
    // same seed in a run of 10 games as in one of 1000. The unsigned products wrap, and each
    // mixing step can be undone, so no two games of one run share a seed.
    std::uint64_t z = runSeed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(game);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::filesystem::path makeScratchCopy(const std::filesystem::path& data) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pinwheel-soak-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's in place, so from here on pattern holds
    // the folder's real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    // Expects plain files only: copy_file throws on a subfolder, which ends the run before its
    // first game.
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        std::filesystem::copy_file(entry.path(), pattern / entry.path().filename());
    }
    return pattern;
}

// Five entries of score 0, pictures 1..5: every result enters it, a result of 0 at rank 5.
Table freshTable() {
    Table table;
    for (int rank = 1; rank <= tableRanks; ++rank) {
        table[static_cast<std::size_t>(rank - 1)] = {static_cast<float>(rank), "NOBODY", 0, 0};
    }
    return table;
}

// Sums over the whole run. A game raises at most one of byTable, byEscape and byBreak; faultyGames
// counts games, so one with three faults adds 1.
struct Tally {
    int games = 0;
    int aimed = 0;
    int byTable = 0;
    int rewrites = 0;
    int byEscape = 0;
    int byBreak = 0;
    int faultyGames = 0;
    long resolutions = 0;
    float highestScore = 0;
    float highestLevel = 0;
    Nanoseconds virtualTime = 0;
};

void count(Tally& tally, const GameResult& result) {
    ++tally.games;
    tally.aimed += result.aimed ? 1 : 0;
    tally.byTable += result.end == GameEnd::Table ? 1 : 0;
    tally.rewrites += result.tableRewritten ? 1 : 0;
    tally.byEscape += result.end == GameEnd::Escape ? 1 : 0;
    tally.byBreak += result.end == GameEnd::Break ? 1 : 0;
    tally.faultyGames += result.faults.empty() ? 0 : 1;
    tally.resolutions += result.resolutions;
    tally.highestScore = std::max(tally.highestScore, result.score);
    tally.highestLevel = std::max(tally.highestLevel, result.level);
    tally.virtualTime += result.virtualTime;
}

// The peak resident set of the first and of the last window of games, as the process reaches
// it; and the heap's bytes in use after each window, between two games, which shows a growth
// to the byte where a once-only peak in the first games could hide one. The resident set after
// each window is shown too; it creeps by the pages that rare paths touch for the first time.
struct MemoryWindows {
    struct Window {
        std::optional<std::int64_t> peakKb;
        std::optional<std::int64_t> residentKb;
        std::optional<std::int64_t> heapBytes;
    };
    int windowGames = 0;
    // Turns false at the first failed reset and stays so, since the peaks of the two windows can
    // then no longer be told apart.
    bool resettable = true;
    Window first;
    Window last;

    // Halving keeps the windows from overlapping: 500 games give 100 each, 30 give 15, and a
    // single game gives 0, which switches the measuring off.
    explicit MemoryWindows(int games) : windowGames(std::min(memoryWindowGames, games / 2)) {}

    void beforeGame(int game, int games) {
        // With 500 games the peak starts anew before game 1 and before game 401; afterGame reads
        // it after games 100 and 500.
        if (windowGames > 0 && (game == 1 || game == games - windowGames + 1)) {
            // The call stands first, so that an earlier failure does not keep the second reset
            // from being tried.
            resettable = resetPeakResident() && resettable;
        }
    }
    void afterGame(int game, int games) {
        if (windowGames > 0 && game == windowGames) {
            first = {peakResidentKilobytes(), residentKilobytes(), heapBytesInUse()};
        }
        if (windowGames > 0 && game == games) {
            last = {peakResidentKilobytes(), residentKilobytes(), heapBytesInUse()};
        }
    }

    // Prints the two figures; answers whether the last is within the tolerance of the first.
    bool compare(std::ostream& out, const char* what, const char* unit,
                 const std::optional<std::int64_t>& firstValue,
                 const std::optional<std::int64_t>& lastValue) const {
        // A figure that could not be taken counts as passed, so a one-game run can still succeed.
        if (!firstValue || !lastValue) {
            out << "  " << what << ": not measured (needs 2 games and /proc)\n";
            return true;
        }
        // Signed, so a shrinking figure always passes: from 50000 to 50400 KB is +0.80 % and
        // within the tolerance, to 50600 KB is +1.20 % and fails.
        const double growth =
            static_cast<double>(*lastValue - *firstValue) / static_cast<double>(*firstValue);
        out << "  " << what << ": first " << windowGames << " games " << *firstValue << unit
            << ", last " << windowGames << " games " << *lastValue << unit << " (" << std::showpos
            << std::fixed << std::setprecision(2) << 100 * growth << std::noshowpos << " %)\n";
        return growth <= memoryToleranceFraction;
    }

    // Whether memory stayed flat from the first window to the last; prints the figures.
    bool report(std::ostream& out) const {
        const bool peakFlat = compare(out, "peak resident", " KB", first.peakKb, last.peakKb);
        if (!resettable) {
            out << "  (the peak could not be reset, so both peaks are since the start)\n";
        }
        if (underAddressSanitizer) {
            out << "  (not judged under the address sanitizer, whose quarantine holds freed "
                   "memory and whose allocator keeps no heap figures)\n";
            return true;
        }
        // Held in a variable, like peakFlat, so that both figures are printed even when the first
        // has already failed.
        const bool heapFlat =
            compare(out, "heap in use after", " bytes", first.heapBytes, last.heapBytes);
        // The answer is dropped on purpose: this figure is printed for the reader and does not
        // decide the exit status.
        compare(out, "resident after (not judged)", " KB", first.residentKb, last.residentKb);
        out << "  (judged: the peak and the heap, each within " << 100 * memoryToleranceFraction
            << " %)\n";
        return peakFlat && heapFlat;
    }
};

int run(const Options& options) {
    // Copied before the change of folder, because a relative --data is meant from the folder the
    // program was started in.
    const std::filesystem::path scratch = makeScratchCopy(options.data);
    const std::filesystem::path previous = std::filesystem::current_path();
    // The table is written by its bare name, so the working folder is what keeps the run away from
    // the original data files.
    std::filesystem::current_path(scratch);

    Tally tally;
    MemoryWindows memory(options.games);
    const auto started = std::chrono::steady_clock::now();
    for (int game = 1; game <= options.games; ++game) {
        memory.beforeGame(game, options.games);
        // The test for 0 must come first, or the remainder would divide by zero. With 10, the
        // table is renewed before games 10, 20 and so on.
        if (options.freshTableEvery > 0 && game % options.freshTableEvery == 0) {
            writeTable("hscore.sco", freshTable());
        }
        const std::uint64_t seed = gameSeed(options.seed, game);
        const GameResult result = playSoakGame({seed, options.prelude});
        count(tally, result);
        // Faults are reported as they occur, with the game's own seed, and the run goes on to the
        // next game.
        for (const std::string& fault : result.faults) {
            std::cerr << "soak: game " << game << " (game seed " << seed << "): " << fault << '\n';
        }
        memory.afterGame(game, options.games);
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Left before the clean-up below, so that the process does not stand in a folder being
    // removed.
    std::filesystem::current_path(previous);

    const double virtualSeconds =
        static_cast<double>(tally.virtualTime) / static_cast<double>(nanosecondsPerSecond);
    std::cout << "soak: " << tally.games << " games, seed " << options.seed << ", logo program "
              << (options.prelude ? "on" : "off") << "; " << tally.aimed
              << " played by the aiming player, the rest by random keys\n"
              << "  ends: " << tally.byTable << " at the table (" << tally.rewrites
              << " rewrote hscore.sco), " << tally.byEscape << " by Esc, " << tally.byBreak
              << " by Ctrl+C in the name entry\n"
              << "  resolutions checked: " << tally.resolutions << "; highest score "
              << tally.highestScore << ", highest level " << tally.highestLevel << '\n'
              << std::fixed << std::setprecision(1) << "  virtual time " << virtualSeconds
              << " s in " << wallSeconds << " s: " << virtualSeconds / wallSeconds
              << " times real time, " << tally.games / wallSeconds << " games a second\n";
    // Called ahead of the verdict, not inside it, so that the memory figures are printed even
    // after a faulty game.
    const bool memoryFlat = memory.report(std::cout);
    std::cout << "  games with a fault: " << tally.faultyGames << '\n';

    const bool passed = tally.faultyGames == 0 && memoryFlat;
    // A failed run keeps its folder, with the data files as the last game left them.
    if (passed && !options.keep) {
        std::filesystem::remove_all(scratch);
    } else {
        std::cout << "  scratch folder kept: " << scratch.string() << '\n';
    }
    return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

}  // namespace pinwheel::soak

int main(int argc, char** argv) {
    using namespace pinwheel::soak;
    std::optional<Options> options;
    try {
        // The range starts at argv + 1 to leave out the program's own name.
        options = parseOptions({argv + 1, argv + argc});
    } catch (const std::exception&) {
        options.reset();  // a number that is not one
    }
    if (!options) {
        std::cerr << usage << '\n';
        return usageStatus;
    }
    // Errors that stop the run, such as a data folder that cannot be read, end here with a message
    // and the failure status.
    try {
        return run(*options);
    } catch (const std::exception& error) {
        std::cerr << "soak: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
