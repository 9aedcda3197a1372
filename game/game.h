#pragma once

// The game: its state record and its operations, each a step of the game's flow over the
// services of one machine.

#include "game_state.h"
#include "machine/machine.h"

namespace pinwheel::game {

// What a resolution answers the turn loop.
enum class Outcome { GoesOn, Over };

// Which way a star flies.
enum class Flight { DownColumn, AlongRow };

class Game {
  public:
    explicit Game(Machine& machine) : machine_(machine) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The whole program: the start-up, then turns until the game is over or Esc ends it.
    void play();

    // Start-up (start_up.cpp).
    void startUp();
    void seedFromClock();

    // Speed calibration and the turn clock (turn_clock.cpp).
    void calibrateSpeed();
    void startTurn();
    bool advanceTurnClock();  // whether the turn has run out
    void endTurnNow();
    void drawFullTimeBar();

    // Backdrop and board (backdrop.cpp, board.cpp).
    void showBackdrop();
    void captureBackdrop();
    void loadTilePictures();
    void drawCell(int x, int y);

    // The player phase (player_phase.cpp).
    void playerPhase();
    bool playerPass();  // one pass of the player loop; whether the turn has run out
    void drawCursor();
    void eraseCursor();
    void turnGroup();

    // Turn resolution (clearing_passes.cpp, star_flight.cpp, block_growth.cpp).
    Outcome resolveTurn();
    void findBlockExtent();
    void countClear();
    void removeColumn(int x);
    void removeRow(int y);
    void flyStar(Flight flight, int lane, int stage);
    Outcome updateBlock();
    void growBlock();
    void dealBlock();
    float randomTileKind();

    // Scores (status_line.cpp, high_scores.cpp).
    void updateStatus(const float& amount);
    [[noreturn]] void showHighScores();

    GameState state;

  private:
    bool columnIsUniform(int x) const;
    bool rowIsUniform(int y) const;
    void emptyEdgeCell(int x, int y);
    void showRank(int rank);
    void showRankText(int rank);
    void chooseRankPicture();
    void enterRankName();
    void writeHighScores();

    Machine& machine_;
};

// The whole game on `platform`: a fresh machine, the program, the orderly end; its exit status.
// The name the game's part of a run's recording goes under.
inline constexpr std::string_view programName = "game";

// The whole program on `machine`: the game's steps, the checks its run's recording keeps (the
// calibration count and the final score), the orderly end; its exit status.
int playGame(Machine& machine, Game& game);

int runGame(Platform& platform);

}  // namespace pinwheel::game
