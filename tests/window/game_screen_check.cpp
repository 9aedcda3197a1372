// Checks screenshots of the real game's window, through the window's scaling (window_picture.h).
//
//   game_screen_check same SHOT.png GEOMETRY EXPECTED.png [--except X0,Y0,X1,Y1]...
//       the window shows EXPECTED (a picture of the headless runner), but for the rectangles
//       given (picture pixels, corners included)
//   game_screen_check board SHOT.png GEOMETRY DATA_DIR CURSOR_X,CURSOR_Y OUT [EXPECTED.png]
//       the playfield shows a tile picture or the backdrop in every cell and the cursor's four
//       outlines, one colour each, around the cursor group at CURSOR_X,CURSOR_Y and nowhere else;
//       with EXPECTED, the screen outside the playfield, the time bar and the status line (whose
//       score a cleared row changes) is as it shows. Writes
//       the board read (ten rows of ten cells, 0 empty or the tile kind), the time bar's full
//       rows and the outline colours to OUT
//   game_screen_check paused SHOT.png GEOMETRY "Paused" and its hint show on black instead of
//                                              the picture, as the platform draws them
//                                              (platform/pause_overlay.h)
//   game_screen_check bar SHOT.png GEOMETRY DATA_DIR   prints the time bar's full rows
//   game_screen_check pick BOARD               a cursor place whose turn can be seen: "X Y"
//   game_screen_check turned BEFORE AFTER X,Y  the group at X,Y turned one place, nothing else
//   game_screen_check ended BEFORE AFTER       the block after a turn's end: grown by a column
//                                              and a row around the old tiles, or cleared
// GEOMETRY is the window's "X,Y,WIDTH,HEIGHT" on the screenshot. Exit status 0 when the check
// holds, 1 when not, 2 for bad arguments; `board` answers 3 when all holds but that the cursor's
// random colours happen to match the cells under too many of its outlines (look again).
//
// The tile pictures and the backdrop come from the game's own drawing of a cell on a headless
// machine in DATA_DIR, so what is checked is the road from the data files to the screen.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "machine/machine.h"
#include "platform/pause_overlay.h"
#include "window_picture.h"

namespace {

constexpr int cursorHiddenStatus = 3;

using pinwheel::window_test::eightBit;
using pinwheel::window_test::near;
using pinwheel::window_test::Picture;
using pinwheel::window_test::Rgb;
using pinwheel::window_test::WindowGeometry;

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int cellPixels = 16;
constexpr int firstColumn = 2;
constexpr int lastColumn = 11;
constexpr int firstRow = 1;
constexpr int lastRow = 10;
constexpr int columns = lastColumn - firstColumn + 1;
constexpr int rows = lastRow - firstRow + 1;
constexpr int tileKinds = 4;
// The time bar's rectangle and its colour when full.
constexpr int timeBarLeft = 2;
constexpr int timeBarRight = 6;
constexpr int timeBarTop = 2;
constexpr int timeBarBottom = 100;
constexpr int timeBarFullColour = 114;
// The status line's score, heart and level: text row 2 from column 31 to the right edge.
constexpr int glyphPixels = 8;
constexpr int statusLeft = 30 * glyphPixels;
constexpr int statusTop = 1 * glyphPixels;
// The dealt block's corner cells.
constexpr int dealRight = 6;
constexpr int dealTop = 6;

// A component seen through the scaler: a little off where it blends or the server dithers.
constexpr int tolerance = 24;
// Pixels of a whole picture that may differ (blended edges where the scale is no whole number).
constexpr double differingShareAllowed = 0.001;
// Pixels of one cell that may differ from the picture it shows.
constexpr int cellPixelsAllowed = 4;

using Board = std::array<std::array<int, columns>, rows>;  // [y - firstRow][x - firstColumn]

bool readGeometry(const char* text, WindowGeometry& geometry) {
    if (!pinwheel::window_test::parseGeometry(text, geometry)) {
        std::fprintf(stderr, "not a window geometry X,Y,WIDTH,HEIGHT: %s\n", text);
        return false;
    }
    return true;
}

struct Rectangle {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

int same(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    Picture screenshot, expected;
    WindowGeometry geometry;
    if (!pinwheel::window_test::readPng(argv[2], screenshot) || !readGeometry(argv[3], geometry) ||
        !pinwheel::window_test::readPng(argv[4], expected)) {
        return 2;
    }
    std::vector<Rectangle> excepted;
    for (int i = 5; i + 1 < argc; i += 2) {
        Rectangle r;
        if (std::sscanf(argv[i + 1], "%d,%d,%d,%d", &r.x0, &r.y0, &r.x1, &r.y1) != 4) {
            return 2;
        }
        excepted.push_back(r);
    }
    const Picture seen =
        pinwheel::window_test::samplePicture(screenshot, geometry, expected.width, expected.height);
    int differing = 0;
    int compared = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            bool skip = false;
            for (const Rectangle& r : excepted) {
                skip = skip || r.contains(x, y);
            }
            if (skip) {
                continue;
            }
            ++compared;
            if (!near(seen.at(x, y), expected.at(x, y), tolerance)) {
                if (differing < 5) {
                    const Rgb s = seen.at(x, y), e = expected.at(x, y);
                    std::printf("  at %d,%d: seen %d,%d,%d, expected %d,%d,%d\n", x, y, s.red,
                                s.green, s.blue, e.red, e.green, e.blue);
                }
                ++differing;
            }
        }
    }
    const int allowed = static_cast<int>(compared * differingShareAllowed);
    std::printf("%d of %d pixels differ from %s (%d allowed)\n", differing, compared, argv[4],
                allowed);
    return differing <= allowed ? 0 : 1;
}

// Every playfield cell's picture for each content 0..4, drawn by the game's own cell drawing.
struct CellPictures {
    std::array<std::array<std::array<Rgb, cellPixels * cellPixels>, tileKinds + 1>, columns * rows>
        cells{};
    std::array<Rgb, 256> palette{};
    const std::array<Rgb, cellPixels * cellPixels>& of(int x, int y, int content) const {
        return cells[(x - firstColumn) + columns * (y - firstRow)][content];
    }
};

std::unique_ptr<CellPictures> drawCellPictures(const std::string& dataDirectory) {
    std::filesystem::current_path(dataDirectory);
    pinwheel::Platform platform;
    pinwheel::Machine machine(platform);
    pinwheel::game::Game game(machine);
    machine.setScreenMode(13);
    machine.loadPalette("palette.pal");
    game.showBackdrop();
    game.captureBackdrop();
    game.loadTilePictures();
    auto pictures = std::make_unique<CellPictures>();
    const auto& palette = machine.surface().palette;
    for (int entry = 0; entry < 256; ++entry) {
        pictures->palette[entry] = {eightBit(palette[3 * entry]), eightBit(palette[3 * entry + 1]),
                                    eightBit(palette[3 * entry + 2])};
    }
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            for (int content = 0; content <= tileKinds; ++content) {
                game.state.board(x, y) = static_cast<float>(content);
                game.drawCell(x, y);
                auto& cell = pictures->cells[(x - firstColumn) + columns * (y - firstRow)][content];
                for (int row = 0; row < cellPixels; ++row) {
                    for (int column = 0; column < cellPixels; ++column) {
                        cell[row * cellPixels + column] = pictures->palette[machine.pixel(
                            cellPixels * x + column, cellPixels * y + row)];
                    }
                }
            }
        }
    }
    return pictures;
}

bool onRing(int column, int row) {
    return column == 0 || row == 0 || column == cellPixels - 1 || row == cellPixels - 1;
}

// How many pixels of cell (x, y) differ from `picture`; the ring left out when asked.
int cellMismatches(const Picture& seen, int x, int y,
                   const std::array<Rgb, cellPixels * cellPixels>& picture, bool withRing) {
    int mismatches = 0;
    for (int row = 0; row < cellPixels; ++row) {
        for (int column = 0; column < cellPixels; ++column) {
            if (!withRing && onRing(column, row)) {
                continue;
            }
            const Rgb& got = seen.at(cellPixels * x + column, cellPixels * y + row);
            mismatches += near(got, picture[row * cellPixels + column], tolerance) ? 0 : 1;
        }
    }
    return mismatches;
}

bool inCursor(int x, int y, int cursorX, int cursorY) {
    return (x == cursorX || x == cursorX + 1) && (y == cursorY || y == cursorY + 1);
}

// The outline's colour when all its pixels show one colour; otherwise nothing.
bool uniformRing(const Picture& seen, int x, int y, Rgb& colour) {
    colour = seen.at(cellPixels * x, cellPixels * y);
    for (int row = 0; row < cellPixels; ++row) {
        for (int column = 0; column < cellPixels; ++column) {
            if (onRing(column, row) &&
                !near(seen.at(cellPixels * x + column, cellPixels * y + row), colour, tolerance)) {
                return false;
            }
        }
    }
    return true;
}

bool paletteColour(const CellPictures& pictures, const Rgb& colour) {
    for (int entry = 1; entry < 256; ++entry) {
        if (near(pictures.palette[entry], colour, tolerance)) {
            return true;
        }
    }
    return false;
}

// Reads the board; answers the number of faults.
int readBoard(const Picture& seen, const CellPictures& pictures, int cursorX, int cursorY,
              Board& board) {
    int faults = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const bool cursor = inCursor(x, y, cursorX, cursorY);
            int best = -1;
            int bestMismatches = cellPixels * cellPixels;
            for (int content = 0; content <= tileKinds; ++content) {
                const int m = cellMismatches(seen, x, y, pictures.of(x, y, content), !cursor);
                if (m < bestMismatches) {
                    best = content;
                    bestMismatches = m;
                }
            }
            if (bestMismatches > cellPixelsAllowed) {
                std::printf("cell %d,%d shows neither the backdrop nor a tile (%d pixels off)\n", x,
                            y, bestMismatches);
                ++faults;
            }
            board[y - firstRow][x - firstColumn] = best;
        }
    }
    return faults;
}

int checkCursor(const Picture& seen, const CellPictures& pictures, const Board& board, int cursorX,
                int cursorY, std::string& ringsText, bool& hidden) {
    int faults = 0;
    int visible = 0;
    for (int y = cursorY; y <= cursorY + 1; ++y) {
        for (int x = cursorX; x <= cursorX + 1; ++x) {
            Rgb colour;
            if (!uniformRing(seen, x, y, colour) || !paletteColour(pictures, colour)) {
                std::printf("the cursor's outline of cell %d,%d is not one colour of the palette\n",
                            x, y);
                ++faults;
                continue;
            }
            const int content = board[y - firstRow][x - firstColumn];
            visible += cellMismatches(seen, x, y, pictures.of(x, y, content), true) > 0 ? 1 : 0;
            ringsText += " " + std::to_string(colour.red) + "," + std::to_string(colour.green) +
                         "," + std::to_string(colour.blue);
        }
    }
    // A random colour may by chance be the one the cell shows there already, or near it (dark
    // outlines on the tiles' dark borders): said apart from the faults, as another screenshot a
    // pass later shows other colours.
    constexpr int visibleOutlinesWanted = 3;
    hidden = visible < visibleOutlinesWanted;
    if (hidden) {
        std::printf("only %d of the cursor's outlines can be told from the cells under them\n",
                    visible);
    }
    return faults;
}

int fullTimeBarRows(const Picture& seen, const CellPictures& pictures) {
    constexpr int middle = (timeBarLeft + timeBarRight) / 2;
    int full = 0;
    for (int y = timeBarTop; y <= timeBarBottom; ++y) {
        full += near(seen.at(middle, y), pictures.palette[timeBarFullColour], tolerance) ? 1 : 0;
    }
    return full;
}

int outsideMismatches(const Picture& seen, const Picture& expected) {
    const Rectangle playfield{cellPixels * firstColumn, cellPixels * firstRow,
                              cellPixels * (lastColumn + 1) - 1, cellPixels * (lastRow + 1) - 1};
    const Rectangle timeBar{timeBarLeft, timeBarTop, timeBarRight, timeBarBottom};
    const Rectangle statusLine{statusLeft, statusTop, screenWidth - 1, statusTop + glyphPixels - 1};
    int differing = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (!playfield.contains(x, y) && !timeBar.contains(x, y) &&
                !statusLine.contains(x, y) && !near(seen.at(x, y), expected.at(x, y), tolerance)) {
                ++differing;
            }
        }
    }
    return differing;
}

// Every pixel of the picture, sampled in the middle of each: black but for the word in white
// and the hint in grey, nothing of the picture under them. A few may fall on the other side of
// a glyph's edge that the window's scale rounds.
int paused(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    Picture screenshot;
    WindowGeometry geometry;
    if (!pinwheel::window_test::readPng(argv[2], screenshot) || !readGeometry(argv[3], geometry)) {
        return 2;
    }
    const Picture seen =
        pinwheel::window_test::samplePicture(screenshot, geometry, screenWidth, screenHeight);
    int differing = 0;
    int lettered = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const std::uint32_t colour = pinwheel::pauseOverlayColourAt(x, y);
            const Rgb wanted{static_cast<int>(colour >> 16 & 0xFF),
                             static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF)};
            lettered += colour != pinwheel::overlayBackgroundColour ? 1 : 0;
            differing += near(seen.at(x, y), wanted, tolerance) ? 0 : 1;
        }
    }
    const int allowed = lettered / 20;
    std::printf(
        "\"Paused\": %d of the picture's %d pixels differ from black with the word and "
        "its hint (%d allowed; %d lettered)\n",
        differing, screenWidth * screenHeight, allowed, lettered);
    return differing <= allowed ? 0 : 1;
}

int bar(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    Picture screenshot;
    WindowGeometry geometry;
    if (!pinwheel::window_test::readPng(argv[2], screenshot) || !readGeometry(argv[3], geometry)) {
        return 2;
    }
    const std::unique_ptr<CellPictures> pictures = drawCellPictures(argv[4]);
    const Picture seen =
        pinwheel::window_test::samplePicture(screenshot, geometry, screenWidth, screenHeight);
    std::printf("%d\n", fullTimeBarRows(seen, *pictures));
    return 0;
}

int board(int argc, char** argv) {
    if (argc < 7) {
        return 2;
    }
    Picture screenshot;
    WindowGeometry geometry;
    int cursorX = 0, cursorY = 0;
    if (!pinwheel::window_test::readPng(argv[2], screenshot) || !readGeometry(argv[3], geometry) ||
        std::sscanf(argv[5], "%d,%d", &cursorX, &cursorY) != 2) {
        return 2;
    }
    Picture expected;
    if (argc > 7 && !pinwheel::window_test::readPng(argv[7], expected)) {
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[6]).string();
    const std::unique_ptr<CellPictures> pictures = drawCellPictures(argv[4]);
    const Picture seen =
        pinwheel::window_test::samplePicture(screenshot, geometry, screenWidth, screenHeight);

    Board read{};
    int faults = readBoard(seen, *pictures, cursorX, cursorY, read);
    std::string rings;
    bool cursorHidden = false;
    faults += checkCursor(seen, *pictures, read, cursorX, cursorY, rings, cursorHidden);
    if (argc > 7) {
        const int differing = outsideMismatches(seen, expected);
        std::printf("outside the playfield: %d pixels differ from %s\n", differing, argv[7]);
        constexpr int outsideAllowed = 32;
        faults += differing > outsideAllowed ? 1 : 0;
    }
    const int barRows = fullTimeBarRows(seen, *pictures);

    std::ofstream file(out);
    for (const auto& row : read) {
        for (int content : row) {
            file << content;
        }
        file << '\n';
    }
    file << "bar " << barRows << "\nrings" << rings << '\n';
    std::printf("board read:\n");
    for (const auto& row : read) {
        std::printf("  ");
        for (int content : row) {
            std::printf("%c", content == 0 ? '.' : static_cast<char>('0' + content));
        }
        std::printf("\n");
    }
    std::printf("time bar: %d of %d rows full; cursor outlines:%s\n", barRows,
                timeBarBottom - timeBarTop + 1, rings.c_str());
    if (faults > 0) {
        return 1;
    }
    return cursorHidden ? cursorHiddenStatus : 0;
}

bool loadBoard(const char* path, Board& board) {
    std::ifstream in(path);
    for (auto& row : board) {
        std::string line;
        if (!std::getline(in, line) || line.size() != columns) {
            std::fprintf(stderr, "%s holds no board\n", path);
            return false;
        }
        for (int x = 0; x < columns; ++x) {
            if (line[x] < '0' || line[x] > '0' + tileKinds) {
                std::fprintf(stderr, "%s holds no board\n", path);
                return false;
            }
            row[x] = line[x] - '0';
        }
    }
    return true;
}

int& cell(Board& board, int x, int y) {
    return board[y - firstRow][x - firstColumn];
}

int pick(int argc, char** argv) {
    Board board{};
    if (argc < 3 || !loadBoard(argv[2], board)) {
        return 2;
    }
    int bestX = 0, bestY = 0, bestKinds = 1;
    for (int y = lastRow - 1; y >= dealTop; --y) {
        for (int x = dealRight - 1; x >= firstColumn; --x) {
            std::array<bool, tileKinds + 1> seen{};
            int kinds = 0;
            for (int content : {cell(board, x, y), cell(board, x + 1, y), cell(board, x, y + 1),
                                cell(board, x + 1, y + 1)}) {
                kinds += seen[content] ? 0 : 1;
                seen[content] = true;
            }
            if (!seen[0] && kinds > bestKinds) {
                bestX = x;
                bestY = y;
                bestKinds = kinds;
            }
        }
    }
    if (bestX == 0) {
        std::fprintf(stderr, "no group of the block whose turn could be seen\n");
        return 1;
    }
    std::printf("%d %d\n", bestX, bestY);
    return 0;
}

int turned(int argc, char** argv) {
    Board before{}, after{};
    int x = 0, y = 0;
    if (argc < 5 || !loadBoard(argv[2], before) || !loadBoard(argv[3], after) ||
        std::sscanf(argv[4], "%d,%d", &x, &y) != 2) {
        return 2;
    }
    // Counter-clockwise on the screen: top left from top right, top right from bottom right,
    // bottom right from bottom left, bottom left from top left.
    Board wanted = before;
    cell(wanted, x, y) = cell(before, x + 1, y);
    cell(wanted, x + 1, y) = cell(before, x + 1, y + 1);
    cell(wanted, x + 1, y + 1) = cell(before, x, y + 1);
    cell(wanted, x, y + 1) = cell(before, x, y);
    if (wanted == before) {
        std::printf("the group at %d,%d looks the same turned\n", x, y);
        return 1;
    }
    std::printf("group at %d,%d: %d %d / %d %d turned to %d %d / %d %d (wanted %d %d / %d %d)\n", x,
                y, cell(before, x, y), cell(before, x + 1, y), cell(before, x, y + 1),
                cell(before, x + 1, y + 1), cell(after, x, y), cell(after, x + 1, y),
                cell(after, x, y + 1), cell(after, x + 1, y + 1), cell(wanted, x, y),
                cell(wanted, x + 1, y), cell(wanted, x, y + 1), cell(wanted, x + 1, y + 1));
    if (after != wanted) {
        std::printf("the board is not the one turned\n");
        return 1;
    }
    return 0;
}

// The occupied cells' rectangle from the bottom-left cell; false when they form none.
bool blockExtent(Board& board, int& right, int& top) {
    right = firstColumn - 1;
    top = lastRow + 1;
    while (right < lastColumn && cell(board, right + 1, lastRow) != 0) {
        ++right;
    }
    while (top > firstRow && cell(board, firstColumn, top - 1) != 0) {
        --top;
    }
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const bool inside = x <= right && y >= top;
            if ((cell(board, x, y) != 0) != inside) {
                return false;
            }
        }
    }
    return true;
}

int ended(int argc, char** argv) {
    Board before{}, after{};
    if (argc < 4 || !loadBoard(argv[2], before) || !loadBoard(argv[3], after)) {
        return 2;
    }
    int rightBefore = 0, topBefore = 0, right = 0, top = 0;
    if (!blockExtent(before, rightBefore, topBefore) || !blockExtent(after, right, top)) {
        std::printf("the tiles do not form a block in the bottom-left corner\n");
        return 1;
    }
    const int widthBefore = rightBefore - firstColumn + 1, heightBefore = lastRow - topBefore + 1;
    const int width = right - firstColumn + 1, height = lastRow - top + 1;
    if (width == widthBefore + 1 && height == heightBefore + 1) {
        for (int y = topBefore; y <= lastRow; ++y) {
            for (int x = firstColumn; x <= rightBefore; ++x) {
                if (cell(after, x, y) != cell(before, x, y)) {
                    std::printf("grown, but cell %d,%d changed\n", x, y);
                    return 1;
                }
            }
        }
        std::printf("the block grew from %d x %d to %d x %d around its tiles\n", widthBefore,
                    heightBefore, width, height);
        return 0;
    }
    if (width * height < widthBefore * heightBefore || after != before) {
        std::printf("the block was cleared: %d x %d before, %d x %d now\n", widthBefore,
                    heightBefore, width, height);
        return 0;
    }
    std::printf("the block neither grew nor changed: %d x %d\n", width, height);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "same") {
        status = same(argc, argv);
    } else if (command == "board") {
        status = board(argc, argv);
    } else if (command == "paused") {
        status = paused(argc, argv);
    } else if (command == "bar") {
        status = bar(argc, argv);
    } else if (command == "pick") {
        status = pick(argc, argv);
    } else if (command == "turned") {
        status = turned(argc, argv);
    } else if (command == "ended") {
        status = ended(argc, argv);
    }
    if (status == 2) {
        std::fprintf(stderr, "usage: see the head of game_screen_check.cpp\n");
    }
    return status;
}
