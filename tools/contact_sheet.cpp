// contact-sheet DATADIR OUT.png
//
// All data files of a data folder on one sheet, each in its own palette and read through the
// services: the backdrop (cards 1..5) and the title picture (cards 6..10) as whole screens, the
// tiles, the stars with their masks, the stars put with their masks over tiles as they fly, the
// rank pictures, the first high-score table, and both palettes.

#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "data_viewing.h"
#include "platform/headless/headless_platform.h"
#include "sheet_canvas.h"

namespace pinwheel::viewing {

namespace {

constexpr Colour6 sheetBackground{6, 7, 10};
constexpr Colour6 labelColour{52, 54, 58};
constexpr Colour6 noteColour{34, 37, 44};
constexpr Colour6 frameColour{18, 20, 26};

// Two screens at double size fit side by side: the right one starts at 688 and ends at 1328. Both
// sizes are fixed before anything is drawn, so a new section needs its room added here.
constexpr int sheetWidth = 1336;
constexpr int sheetHeight = 1450;
constexpr int margin = 16;
constexpr int labelScale = 2;
constexpr int labelHeight = 8 * labelScale;
constexpr int labelGap = 6;
constexpr int sectionGap = 28;
constexpr int screenScale = 2;
constexpr int tileScale = 6;
constexpr int starScale = 4;
constexpr int rankScale = 3;
constexpr int swatchCell = 12;

constexpr int tileCount = 4;
constexpr int starCount = 5;
constexpr int rankCount = 5;
constexpr int cardHeight = 40;
// The four tiles lie in one array, this many words apart. The pixels of a 16 × 16 tile take 128
// words at a byte each, and the rest of the slot holds the block header and spare room.
constexpr std::size_t tileSlotWords = 156;
constexpr std::size_t starRoomWords = 801;
// The 320 × 40 pixels of a card take 6400 words, which leaves two for the block header.
constexpr std::size_t cardRoomWords = 6402;

std::string numbered(const std::string& stem, int number, const std::string& extension) {
    return stem + std::to_string(number) + extension;
}

// Lays the sheet out from top to bottom: each section method takes the line it starts on and
// returns the line for the next, so a section can grow with its pictures and push the later ones
// down. draw() must run before write(), which only saves the canvas. The machine is borrowed and
// must outlive the sheet; its screen also serves as the drawing surface of the flight scene.
class ContactSheet {
  public:
    ContactSheet(Machine& machine, const std::string& folder)
        : machine_(machine), folder_(folder), canvas_(sheetWidth, sheetHeight, sheetBackground) {}

    void draw() {
        // The picture and palette loaders need mode 13, so this comes before any of them.
        machine_.setScreenMode(13);
        // Both palettes are kept as copies, since the second load replaces the first on the
        // machine. From here on the canvas gets its colours from these copies and not from the
        // machine.
        gamePalette_ = loadPaletteFile(machine_, path("palette.pal"));
        titlePalette_ = loadPaletteFile(machine_, path("palette2.pal"));
        canvas_.text(margin, margin, "Pinwheel data files in " + folder_, labelColour, labelScale);
        // The first section starts at 16 + 16 + 28 = 60.
        int top = margin + labelHeight + sectionGap;
        top = drawScreens(top);
        top = drawTilesAndRanks(top);
        top = drawStars(top);
        top = drawFlights(top);
        drawPalettesAndTable(top);
    }

    bool write(const std::string& out) { return canvas_.writePng(out); }
    int colourMerges() const { return canvas_.colourMerges(); }

  private:
    std::string path(const std::string& name) const { return inFolder(folder_, name); }

    void label(int left, int top, const std::string& text, Colour6 colour = labelColour) {
        canvas_.text(left, top, text, colour, labelScale);
    }

    // Five cards one under the other, as the programs put them.
    void drawCards(int firstCard, const Palette& palette, int left, int top) {
        for (int strip = 0; strip < 5; ++strip) {
            const Picture card =
                loadPictureFile(machine_, path(numbered("card", firstCard + strip, ".spr")));
            // Cards are 40 lines high and drawn at double size, so card 3 of a screen (strip 2)
            // starts 160 pixels below its top.
            canvas_.picture(card, palette, left, top + strip * cardHeight * screenScale,
                            screenScale);
        }
    }

    int drawScreens(int top) {
        // 16 + 640 + 32 = 688, the left edge of the second screen.
        const int right = margin + 320 * screenScale + 2 * margin;
        label(margin, top, "card1-5.spr in palette.pal");
        label(right, top, "card6-10.spr in palette2.pal");
        top += labelHeight + labelGap;
        drawCards(1, gamePalette_, margin, top);
        drawCards(6, titlePalette_, right, top);
        // Five cards of 40 lines make the 200 lines of a screen. Starting from 60, the pictures
        // lie at 82 and the next section at 82 + 400 + 28 = 510.
        return top + 200 * screenScale + sectionGap;
    }

    int drawTilesAndRanks(int top) {
        label(margin, top, "tile1-4.spr");
        // Four tiles of 96 pixels, each with a margin after it, put the rank pictures at 16 + 4 *
        // 112 + 32 = 496.
        const int ranksLeft = margin + tileCount * (16 * tileScale + margin) + 2 * margin;
        label(ranksLeft, top, "scout1-5.spr");
        top += labelHeight + labelGap;
        for (int kind = 1; kind <= tileCount; ++kind) {
            const Picture tile = loadPictureFile(machine_, path(numbered("tile", kind, ".spr")));
            canvas_.picture(tile, gamePalette_, margin + (kind - 1) * (16 * tileScale + margin),
                            top, tileScale);
        }
        int left = ranksLeft;
        // Starts at the tiles' lower edge, so that the next section clears them even if all the
        // rank pictures are shorter.
        int bottom = top + 16 * tileScale;
        for (int rank = 1; rank <= rankCount; ++rank) {
            const Picture picture =
                loadPictureFile(machine_, path(numbered("scout", rank, ".spr")));
            canvas_.picture(picture, gamePalette_, left, top, rankScale);
            // The frame runs one pixel outside the picture on every side and so hides none of it.
            canvas_.frame(left - 1, top - 1, picture.width * rankScale + 2,
                          picture.height * rankScale + 2, frameColour);
            label(left, top + picture.height * rankScale + 4,
                  std::to_string(picture.width) + "x" + std::to_string(picture.height), noteColour);
            left += picture.width * rankScale + margin;
            bottom = std::max(bottom, top + picture.height * rankScale + 4 + labelHeight);
        }
        return bottom + sectionGap;
    }

    int drawStars(int top) {
        label(margin, top, "star1-5.spr and star1-5.spm");
        top += labelHeight + labelGap;
        int left = margin;
        int bottom = top;
        for (int stage = 1; stage <= starCount; ++stage) {
            const Picture star = loadPictureFile(machine_, path(numbered("star", stage, ".spr")));
            const Picture mask = loadPictureFile(machine_, path(numbered("star", stage, ".spm")));
            const int height = star.height * starScale;
            canvas_.picture(star, gamePalette_, left, top, starScale);
            canvas_.frame(left - 1, top - 1, star.width * starScale + 2, height + 2, frameColour);
            // The mask's bytes are drawn as palette entries like any picture's, eight pixels to
            // the right of its star.
            canvas_.picture(mask, gamePalette_, left + star.width * starScale + 8, top, starScale);
            label(left, top + height + 4,
                  std::to_string(star.width) + "x" + std::to_string(star.height), noteColour);
            // A star and a mask both 16 pixels wide move the next pair on by 32 * 4 + 8 + 32 =
            // 168. The row's height is taken from the star alone, so a mask should be no taller
            // than its star.
            left += (star.width + mask.width) * starScale + 8 + 2 * margin;
            bottom = std::max(bottom, top + height + 4 + labelHeight);
        }
        return bottom + sectionGap;
    }

    // The five stars put with their masks (AND, then OR) over a field of tiles and over the
    // backdrop's frame, on the machine's own surface, as a star flight puts them.
    int drawFlights(int top) {
        label(margin, top, "stars in flight: mask AND, star OR over tiles and backdrop");
        top += labelHeight + labelGap;
        std::vector<std::uint16_t> tiles(tileCount * tileSlotWords);
        for (int kind = 1; kind <= tileCount; ++kind) {
            // Tile 3 goes to word 2 * 156 = 312; the field below finds it again by the same
            // product.
            machine_.loadPicture(path(numbered("tile", kind, ".spr")), tiles,
                                 (kind - 1) * tileSlotWords);
        }
        std::vector<std::uint16_t> card(cardRoomWords);
        machine_.clearScreen();
        machine_.loadPicture(path("card1.spr"), card, 0);
        machine_.putBlock({0, 0}, card, 0, PutAction::COPY);
        constexpr int fieldTop = 40;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 20; ++column) {
                // Each row starts two tiles further on than the row above, so no tile lies
                // directly over one of its own kind.
                const int kind = (column + 2 * row) % tileCount;
                machine_.putBlock({16 * column, fieldTop + 16 * row}, tiles,
                                  static_cast<std::size_t>(kind) * tileSlotWords, PutAction::COPY);
            }
        }
        std::vector<std::uint16_t> star(starRoomWords);
        std::vector<std::uint16_t> mask(starRoomWords);
        for (int stage = 1; stage <= starCount; ++stage) {
            machine_.loadPicture(path(numbered("star", stage, ".spr")), star, 0);
            machine_.loadPicture(path(numbered("star", stage, ".spm")), mask, 0);
            // Each stage is put twice, once over the tiles and once over the card: stage 1 at (4,
            // 48) and (32, 0), stage 5 at (260, 48) and (288, 0).
            for (const Point at :
                 {Point{64 * (stage - 1) + 4, fieldTop + 8}, Point{64 * (stage - 1) + 32, 0}}) {
                // The mask has to come first: where its bytes are 0 it clears the ground, and OR
                // then sets the star's entries there. In the other order the mask would wipe out
                // the star itself.
                machine_.putBlock(at, mask, 0, PutAction::AND);
                machine_.putBlock(at, star, 0, PutAction::OR);
            }
        }
        // 40 lines of card and three tile rows of 16 make 88.
        constexpr int sceneHeight = fieldTop + 48;
        Picture scene{320, sceneHeight, {}};
        for (int y = 0; y < sceneHeight; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Reads palette entries, not colours, row by row as Picture stores them, so it
                // does not matter that palette2.pal was the last one loaded on the machine.
                scene.pixels.push_back(machine_.pixel(x, y));
            }
        }
        canvas_.picture(scene, gamePalette_, margin, top, screenScale);
        return top + sceneHeight * screenScale + sectionGap;
    }

    void drawPalettesAndTable(int top) {
        label(margin, top, "palette.pal");
        const int secondLeft = margin + 16 * swatchCell + 3 * margin;
        label(secondLeft, top, "palette2.pal");
        const int tableLeft = secondLeft + 16 * swatchCell + 3 * margin;
        label(tableLeft, top, "hscore.sco");
        top += labelHeight + labelGap;
        canvas_.swatch(gamePalette_, margin, top, swatchCell);
        canvas_.swatch(titlePalette_, secondLeft, top, swatchCell);
        int row = top;
        // File number 1 stays open through the loop and is closed after it.
        machine_.openTextFile(path("hscore.sco"), 1, FileMode::Reading);
        for (int rank = 1; rank <= rankCount; ++rank) {
            // An entry is four values in this order: picture, name, score, level. The reads must
            // keep it, or every later value is taken for the wrong field.
            const float picture = machine_.readNumber(1);
            const std::string name = machine_.readString(1);
            const float score = machine_.readNumber(1);
            const float level = machine_.readNumber(1);
            // Names are padded to eight characters to line up the scores; a name of five gets
            // three spaces. The test for longer names is needed because 8 - size() is unsigned and
            // would wrap to a huge count.
            const std::string line = std::to_string(rank) + ". picture " +
                                     std::to_string(static_cast<int>(picture)) + "  " + name +
                                     std::string(name.size() < 8 ? 8 - name.size() : 0, ' ') +
                                     "  " + std::to_string(static_cast<int>(score)) + "  level " +
                                     std::to_string(static_cast<int>(level));
            label(tableLeft, row, line);
            row += labelHeight + 8;
        }
        machine_.closeTextFile(1);
        label(tableLeft, row + 16, "Fixed entries of palette.pal:", noteColour);
        // Five table rows of 24 pixels end at top + 120, so the note stands at top + 136 and the
        // list below it starts at top + 160.
        row += 16 + labelHeight + 8;
        constexpr std::array<std::pair<int, const char*>, 5> fixed = {{
            {0, "text background"},
            {7, "emptied time bar"},
            {114, "full time bar"},
            {216, "heart"},
            {255, "status digits, table"},
        }};
        for (const auto& [entry, use] : fixed) {
            canvas_.fill(tableLeft, row, 24, labelHeight,
                         paletteColour(gamePalette_, static_cast<std::uint8_t>(entry)));
            canvas_.frame(tableLeft - 1, row - 1, 26, labelHeight + 2, frameColour);
            label(tableLeft + 36, row, std::to_string(entry) + " " + use, noteColour);
            row += labelHeight + 8;
        }
    }

    Machine& machine_;
    std::string folder_;
    SheetCanvas canvas_;
    // Zero until draw() fills them; the section methods rely on that.
    Palette gamePalette_{};
    Palette titlePalette_{};
};

}  // namespace

}  // namespace pinwheel::viewing

// Exits with 2 for a wrong argument count, 1 when loading or writing fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: contact-sheet DATADIR OUT.png\n";
        return 2;
    }
    try {
        pinwheel::Platform platform;
        pinwheel::Machine machine{platform};
        pinwheel::viewing::ContactSheet sheet(machine, argv[1]);
        sheet.draw();
        if (!sheet.write(argv[2])) {
            std::cerr << "contact-sheet: cannot write " << argv[2] << '\n';
            return 1;
        }
        // Merged colours are only reported; the sheet is already written and the run still counts
        // as a success.
        if (sheet.colourMerges() > 0) {
            std::cout << "contact-sheet: " << sheet.colourMerges()
                      << " rarely used colours shown as their nearest neighbours\n";
        }
        return 0;
    } catch (const std::exception& error) {
        // An exception from draw() arrives here before write() is reached, so no sheet is saved
        // from a partial drawing.
        std::cerr << "contact-sheet: " << error.what() << '\n';
        return 1;
    }
}
