// The backdrop picture: five cards of 320 × 40, one below the other.

#include "file_names.h"
#include "game.h"

namespace pinwheel::game {

namespace {

constexpr int cardCount = 5;
constexpr int cardHeight = 40;

}  // namespace

void Game::showBackdrop() {
    for (int card = 1; card <= cardCount; ++card) {
        machine_.loadPicture(numberedFileName("card", card, ".spr"), state.pictureBuffer, 0);
        machine_.putBlock({0, cardHeight * (card - 1)}, state.pictureBuffer, 0, PutAction::COPY);
    }
}

}  // namespace pinwheel::game
