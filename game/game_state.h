#pragma once

// The game-state record: everything the game keeps, for the whole run, in fixed sizes. Numbers
// are 32-bit floats; all but `turnLength` and `turnClock` hold whole numbers (0 or 1 for flags).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pinwheel::game {

// Image blocks live in arrays of 16-bit words; these are the rooms the game keeps for them.
inline constexpr std::size_t cellBlockWords = 156;        // 312 bytes: a 16 × 16 picture
inline constexpr std::size_t pictureBufferWords = 6'402;  // 12,804 bytes: a 320 × 40 card
inline constexpr std::size_t starBlockWords = 801;        // 1,602 bytes

inline constexpr int cellPixels = 16;
inline constexpr int firstColumn = 2;  // the playfield: columns 2..11, rows 1..10
inline constexpr int lastColumn = 11;
inline constexpr int firstRow = 1;
inline constexpr int lastRow = 10;
inline constexpr int playfieldCells = 100;
inline constexpr int tileKinds = 4;
inline constexpr int chainStages = 5;
inline constexpr int highScoreSlots = 7;  // slots 1..5 the ranks, 6 the one pushed off; 0 unused

// The board: columns 2..13 and rows 1..11 (the column index varies fastest). Cell values are
// 0 (empty) or a tile kind 1..4; columns 12 and 13 and row 11 lie outside the playfield and
// stay empty.
class Board {
  public:
    static constexpr int firstX = 2;
    static constexpr int lastX = 13;
    static constexpr int firstY = 1;
    static constexpr int lastY = 11;
    static constexpr int width = lastX - firstX + 1;
    static constexpr int height = lastY - firstY + 1;

    float& operator()(int x, int y) { return cells_[index(x, y)]; }
    float operator()(int x, int y) const { return cells_[index(x, y)]; }

  private:
    static std::size_t index(int x, int y) {
        return static_cast<std::size_t>((x - firstX) + width * (y - firstY));
    }
    std::array<float, width * height> cells_{};
};

struct GameState {
    float score = 0;
    float level = 0;
    std::string keyUp, keyDown, keyLeft, keyRight;

    // Speed calibration and the turn clock.
    std::string clockMark;
    float calibrationCount = 0;
    float turnLength = 0;
    float turnClock = 0;
    float firstTurn = 0;

    // The player phase.
    float cursorX = 9;
    float cursorY = 6;
    std::string key;

    // The board and the pictures it is drawn from.
    Board board;
    // The backdrop under each playfield cell, in the order (x − 2) + 10 × (y − 1).
    std::array<std::uint16_t, playfieldCells * cellBlockWords> cellBackdrop{};
    // The picture of each tile kind; kind k starts at word (k − 1) × cellBlockWords.
    std::array<std::uint16_t, tileKinds * cellBlockWords> tilePicture{};
    std::array<std::uint16_t, pictureBufferWords> pictureBuffer{};
    std::array<std::uint16_t, starBlockWords> starMask{};
    std::array<std::uint16_t, starBlockWords> starPicture{};

    // The clearing passes; chainBonus is indexed by chain stage 1..5.
    std::array<float, chainStages + 1> chainBonus{};
    float chain = 0;
    float nothingCleared = 0;
    float passClears = 0;
    float blockTop = 0;
    float blockRight = 0;
    float clearsTowardLevel = 0;
    float gameOver = 0;

    // The high-score table.
    std::array<float, highScoreSlots> hiPicture{};
    std::array<std::string, highScoreSlots> hiName;
    std::array<float, highScoreSlots> hiScore{};
    std::array<float, highScoreSlots> hiLevel{};
    float newRank = 0;
    std::string pickKey;
    float pictureChosen = 0;
};

}  // namespace pinwheel::game
