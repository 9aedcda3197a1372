#pragma once

// The keys of one soak game, drawn from a seeded generator: a few presses for the logo program,
// a key every few hundred virtual milliseconds while a turn runs, and at game over the picture
// choice, a typed name and a last key. In some games the turns' keys come from a player that
// aims at uniform lines, with a random key now and then.

#include <cstdint>
#include <random>
#include <string>

#include "aiming_player.h"
#include "game_state.h"
#include "platform/platform.h"

namespace pinwheel::soak {

// What the keys at game over were made to do, so that the table's check knows what to expect.
struct GameOverKeys {
    bool breaksNameEntry = false;  // Ctrl+C in the name entry: the program stops with "*Break*"
};

class RandomKeys {
  public:
    explicit RandomKeys(std::uint64_t seed);

    // Presses for the logo and the start-up, from virtual time `from` on.
    void scriptStartUp(Platform& platform, Nanoseconds from);
    // Called between passes of the player loop: presses the next key when its time has come.
    void pressDueKey(Platform& platform, const game::GameState& state);
    bool aims() const { return aiming_; }
    // The keys of the high-score table, from the platform's present time on.
    GameOverKeys scriptGameOver(Platform& platform);

    // A time of day to start a game at, from the same generator (the game seeds from the clock).
    Nanoseconds timeOfDay();

  private:
    KeyPress turnKey();
    std::string name();
    Nanoseconds gap(int fromMilliseconds, int toMilliseconds);
    bool chance(double probability) { return std::bernoulli_distribution(probability)(generator_); }

    std::mt19937_64 generator_;
    Nanoseconds nextKeyAt_ = 0;
    bool aiming_ = false;
    AimingPlayer player_;
};

}  // namespace pinwheel::soak
