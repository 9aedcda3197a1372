/*
 * Plays one seeded game on the headless platform and reports how it ended and what went wrong. The
 * seed fixes the keys and the starting time of day; the score table is read before the game so
 * that the file can be compared afterwards. The game's steps run inside runProgram, with keys
 * pressed between passes and the state checked after every resolution. Once the program has
 * stopped, its end is classified first, since the table check depends on it. File names are
 * relative, so the current directory must be the one the game plays in.
 */
#include "soak_game.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "game.h"
#include "machine/program_entry.h"
#include "platform/headless/headless_platform.h"
#include "prelude.h"
#include "random_keys.h"
#include "resolution_check.h"
#include "table_check.h"

namespace pinwheel::soak {

namespace {

constexpr const char* tableFile = "hscore.sco";
// A game of random keys ends within minutes of virtual time; one that has not ended after this
// is stuck, and the window is closed on it.
constexpr Nanoseconds watchdogTime = 3600 * nanosecondsPerSecond;
// The first press comes one random gap later, 1.3 to 1.9 seconds into the game, as scriptStartUp
// adds a gap before each key.
constexpr Nanoseconds startUpKeysFrom = 1 * nanosecondsPerSecond;

std::string fileBytes(const char* name) {
    std::ifstream file(name, std::ios::binary);
    // A file that cannot be opened yields an empty string, not an error.
    return {std::istreambuf_iterator<char>(file), {}};
}

int runPreludeEmbedded(Platform& platform) {
    return prelude::runPrelude(platform);
}

constexpr std::array<EmbeddedProgram, 1> embeddedPrelude = {{{"prelude", runPreludeEmbedded}}};

// Names in the current directory other than the data files: what a rewrite left behind.
std::vector<std::string> strayFiles(const std::vector<std::string>& before) {
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // Only names are compared, so a data file with changed contents is not stray; checkTable
        // looks at the contents.
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            stray.push_back(name);
        }
    }
    return stray;
}

std::vector<std::string> namesHere() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Works out with enterResult what the table should have become from the old one and the final
// state, and compares that with the file. Needs result.end to be set already.
void checkTable(const Table& old, const std::string& oldBytes, const game::GameState& state,
                GameResult& result) {
    const std::string bytes = fileBytes(tableFile);
    const TableReading reading = readTable(tableFile);
    for (const std::string& fault : reading.faults) {
        result.faults.push_back("hscore.sco: " + fault);
    }
    // The reading's faults are already recorded, and without a table there is nothing to compare.
    if (!reading.table) {
        return;
    }
    // This compares contents, so a rewrite with identical bytes counts as no rewrite.
    result.tableRewritten = bytes != oldBytes;
    // A game left by Esc, by Ctrl+C in the name entry or by an error must leave the file as it
    // was.
    if (result.end != GameEnd::Table) {
        if (result.tableRewritten) {
            result.faults.push_back(
                "hscore.sco changed although the game did not finish its table");
        }
        return;
    }
    // Rank 0 means the result did not enter the table, so no picture or name is looked up for it.
    const auto rank = static_cast<std::size_t>(state.newRank);
    const float picture = rank != 0 ? state.hiPicture[rank] : 0;
    const std::string name = rank != 0 ? state.hiName[rank] : std::string();
    const Entering expected = enterResult(old, state.score, state.level, picture, name);
    if (expected.rank != static_cast<int>(state.newRank)) {
        result.faults.push_back("the result entered at rank " + std::to_string(state.newRank) +
                                ", not " + std::to_string(expected.rank));
    }
    if (expected.rank == 0 && result.tableRewritten) {
        result.faults.push_back("hscore.sco rewritten though the result did not enter");
    }
    if (*reading.table != expected.table) {
        result.faults.push_back("hscore.sco does not hold the old table with the new entry");
    }
    // random_keys.cpp types a quote into some names on purpose, so this shows whether the entry
    // kept it out.
    if (name.find_first_of("\"\x1a") != std::string::npos) {
        result.faults.push_back("the stored name holds a quote or character 26");
    }
}

}  // namespace

GameResult playSoakGame(const GameOptions& options) {
    GameResult result;
    RandomKeys keys(options.seed);
    result.aimed = keys.aims();
    PlatformOptions platformOptions;
    // The draws from the generator must keep their order (aiming or not, time of day, start-up
    // keys), or the same seed would give another game.
    platformOptions.startTimeOfDay = keys.timeOfDay();
    if (options.withPrelude) {
        platformOptions.embeddedPrograms = embeddedPrelude;
    }
    Platform platform(platformOptions);
    headless::keepNoFrames(platform);
    // Scripted ahead, so that even a game that never reaches another key is brought to an end.
    headless::scriptWindowClose(platform, watchdogTime);
    keys.scriptStartUp(platform, startUpKeysFrom);

    const std::string oldBytes = fileBytes(tableFile);
    const TableReading oldTable = readTable(tableFile);
    // With no sound starting table there is nothing to compare with later, so the game is not
    // played.
    if (!oldTable.table) {
        result.faults.push_back("hscore.sco is unsound before the game");
        return result;
    }
    // Taken before the program runs, so whatever it adds to the directory shows up as stray.
    const std::vector<std::string> namesBefore = namesHere();

    Machine machine(platform);
    auto game = std::make_unique<game::Game>(machine);
    bool inTable = false;
    GameOverKeys gameOver;
    // Game::play's steps, with the player phase's passes run one at a time so that a key can be
    // pressed between them and the record checked after every resolution.
    const int status = runProgram(machine, [&] {
        game->startUp();
        // The loop has no exit of its own: the game ends when a call inside it ends the program,
        // which brings control back out of runProgram.
        for (;;) {
            game->startTurn();
            do {
                // Presses at most one key before each pass, and none until the key's time has
                // come.
                keys.pressDueKey(platform, game->state);
            } while (!game->playerPass());
            game->drawFullTimeBar();
            const game::Outcome outcome = game->resolveTurn();
            ++result.resolutions;
            for (const std::string& fault : checkResolution(game->state)) {
                result.faults.push_back("after resolution " + std::to_string(result.resolutions) +
                                        ": " + fault);
            }
            if (outcome == game::Outcome::Over) {
                // The table's keys are scripted before showHighScores, because that call runs the
                // whole table and leaves no chance to press keys between its steps.
                gameOver = keys.scriptGameOver(platform);
                // Set before the call, so that a program ending inside it counts as ended in the
                // table and not by Esc.
                inTable = true;
                game->showHighScores();
            }
        }
    });

    result.virtualTime = platform.now();
    result.score = game->state.score;
    result.level = game->state.level;
    const auto& error = machine.reportedError();
    // Tested first, because a game stopped by the window's closing must not pass for a normal end,
    // whatever error it reports.
    if (platform.now() >= watchdogTime) {
        result.faults.push_back("the game had not ended after " +
                                std::to_string(watchdogTime / nanosecondsPerSecond) + " s");
    } else if (!error) {
        // Without an error, having reached the table tells a finished game from one left by Esc
        // during play.
        result.end = inTable ? GameEnd::Table : GameEnd::Escape;
        if (status != 0) {
            result.faults.push_back("exit status " + std::to_string(status) + " without an error");
        }
    } else if (error->message() == ErrorMessage::Break && inTable && gameOver.breaksNameEntry) {
        result.end = GameEnd::Break;
    } else {
        result.faults.push_back("fatal error: " + std::string(messageText(error->message())) + " " +
                                error->placeText());
    }
    // Runs after a failed game too, so that damage to the file is also reported.
    checkTable(*oldTable.table, oldBytes, game->state, result);
    for (const std::string& name : strayFiles(namesBefore)) {
        result.faults.push_back("a file was left behind: " + name);
    }
    return result;
}

}  // namespace pinwheel::soak
