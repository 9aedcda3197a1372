#pragma once

// Real recordings for the scoreboard's tests and benches, made at test time by the headless
// runner from key scripts (the runner is deterministic: the same plan gives the same file), with
// what the run that made each one reported: its score and level, where its result entered the
// table, the name typed. Safe to use from several threads: each recording is made in a scratch
// folder of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace pinwheel::testing {

struct RecordingPlan {
    std::uint64_t seed = 1;           // the turns' random keys and the start clock
    std::string typedName;            // typed into the table where the result enters it
    bool lowTable = true;             // a table every result enters (else the shipped one)
    bool pressEscape = false;         // ended by Esc in its first turn: never reaches the table
    std::string daily;                // the daily game of that day ("YYYY-MM-DD") instead
    int idleMs = 0;                   // no key after the title for so long: its turns run out
    std::vector<std::string> pauses;  // the runner's --pause MS:LENGTH, each
    std::vector<std::string> stalls;  // the runner's --stall MS:LENGTH, each
};

struct MadeRecording {
    std::string bytes;
    std::int64_t score = -1;
    std::int64_t level = -1;
    int newRank = 0;
    bool gameOver = false;
    std::string tableName;  // the name the game stored at its new rank, as bytes
    // What its run reported of the pauses and the host stalls: how many, and their seconds.
    int pauses = 0;
    double pauseSeconds = 0.0;
    int stalls = 0;
    double stallSeconds = 0.0;
};

class RecordingMaker {
  public:
    RecordingMaker(const std::string& runner, const std::string& dataFolder);

    // Throws std::runtime_error when the runner fails.
    MadeRecording make(const RecordingPlan& plan) const;

  private:
    std::string runner_;
    std::string dataFolder_;
};

// The key script of a plan: the logo and title passed, random moves and turns in the first
// turns, each turn ended with Enter, and in the turns after those the name typed after each
// Enter, a character at a time: after the game is over, its picture choice passes over a name
// and takes an Enter, its name entry takes the next name and Enter, and the key wait at its end
// the next key.
std::string keyScriptOf(const RecordingPlan& plan);
std::string clockOf(const RecordingPlan& plan);

// A recording altered: its check of the score raised by one; cut short before its end; spoilt
// in the middle.
std::string withScoreCheckRaised(const std::string& recording);
std::string cutShort(const std::string& recording);
std::string spoilt(const std::string& recording);

}  // namespace pinwheel::testing
