// The star flight: the star of a chain stage slides in eleven steps down a removed column or
// along a removed row, with two tones a step, restoring what lay under it as it goes.

#include "file_names.h"
#include "game.h"

namespace pinwheel::game {

namespace {

constexpr int flightSteps = 11;
constexpr int flightStepPixels = 15;
constexpr int savedWidth = 31;
constexpr int savedHeight = 37;
constexpr float starToneClockTicks = 0.25f;
constexpr int firstToneHzPerStage = 200;
constexpr int secondToneHzPerStage = 150;

Point starCorner(Flight flight, int lane, int p) {
    if (flight == Flight::DownColumn) {
        return {cellPixels * lane, p};
    }
    return {p, cellPixels * lane};
}

}  // namespace

void Game::flyStar(Flight flight, int lane, int stage) {
    machine_.loadPicture(numberedFileName("star", stage, ".spr"), state.starPicture, 0);
    machine_.loadPicture(numberedFileName("star", stage, ".spm"), state.starMask, 0);
    for (int step = 0; step < flightSteps; ++step) {
        const int p = flightStepPixels * step;
        if (p > 0) {
            machine_.putBlock(starCorner(flight, lane, p - flightStepPixels), state.pictureBuffer,
                              0, PutAction::COPY);
        }
        const Point corner = starCorner(flight, lane, p);
        machine_.captureBlock(
            corner, {corner.x.value() + savedWidth - 1, corner.y.value() + savedHeight - 1},
            state.pictureBuffer, 0);
        machine_.putBlock(corner, state.starMask, 0, PutAction::AND);
        machine_.putBlock(corner, state.starPicture, 0, PutAction::OR);
        machine_.playTone(firstToneHzPerStage * stage + p, starToneClockTicks);
        machine_.playTone(secondToneHzPerStage * stage + p, starToneClockTicks);
    }
    machine_.putBlock(starCorner(flight, lane, flightStepPixels * (flightSteps - 1)),
                      state.pictureBuffer, 0, PutAction::COPY);
}

}  // namespace pinwheel::game
