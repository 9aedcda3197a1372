// The board's pictures: the captured backdrop of every playfield cell and the four tile
// pictures, and the one rule by which a cell is drawn.

#include "file_names.h"
#include "game.h"

namespace pinwheel::game {

namespace {

std::size_t backdropWord(int x, int y) {
    return static_cast<std::size_t>((x - firstColumn) + 10 * (y - firstRow)) * cellBlockWords;
}

std::size_t tileWord(float kind) {
    return static_cast<std::size_t>(kind - 1) * cellBlockWords;
}

}  // namespace

void Game::captureBackdrop() {
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            machine_.captureBlock(
                {cellPixels * x, cellPixels * y},
                {cellPixels * x + cellPixels - 1, cellPixels * y + cellPixels - 1},
                state.cellBackdrop, backdropWord(x, y));
        }
    }
}

void Game::loadTilePictures() {
    for (int kind = 1; kind <= tileKinds; ++kind) {
        machine_.loadPicture(numberedFileName("tile", kind, ".spr"), state.tilePicture,
                             tileWord(kind));
    }
}

void Game::drawCell(int x, int y) {
    const Point corner{cellPixels * x, cellPixels * y};
    const float content = state.board(x, y);
    if (content == 0) {
        machine_.putBlock(corner, state.cellBackdrop, backdropWord(x, y), PutAction::COPY);
    } else {
        machine_.putBlock(corner, state.tilePicture, tileWord(content), PutAction::COPY);
    }
}

}  // namespace pinwheel::game
