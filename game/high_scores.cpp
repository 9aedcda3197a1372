// The high-score table at game over: the five best results from "hscore.sco", each with its
// picture; a result that enters gets a picture chosen with the arrows and a typed name, and the
// file is written anew. Then a key, a cleared screen, and the program's end.

#include <algorithm>

#include "file_names.h"
#include "game.h"
#include "platform/key_codes.h"

namespace pinwheel::game {

namespace {

constexpr std::string_view highScoreFile = "hscore.sco";
constexpr int highScoreChannel = 1;
constexpr int ranks = 5;
constexpr int pictures = 5;
constexpr std::string_view rankTemplate = "RANK #   \\      \\ ######   ##";
constexpr int rankColumn = 8;
constexpr int nameColumn = 17;
constexpr int heartColumn = 34;
constexpr int textColour = 255;
constexpr int heartColour = 216;
constexpr int heartCode = 3;
// Characters kept out of a stored name: a double quote would end its quoted field early, and
// character 26 ends a file's data when it is read.
constexpr std::string_view unstorableCharacters = "\"\x1a";

int rankRow(int rank) {
    return 5 * rank - 2;
}

Point rankPicturePlace(float rank) {
    return {0, 38 * rank - 28};
}

}  // namespace

void Game::showHighScores() {
    machine_.clearScreen();
    updateStatus(0);
    machine_.setTextColour(textColour);
    machine_.openTextFile(highScoreFile, highScoreChannel, FileMode::Reading);
    for (int i = 1; i <= ranks; ++i) {
        state.hiPicture[i] = machine_.readNumber(highScoreChannel);
        state.hiName[i] = machine_.readString(highScoreChannel);
        state.hiScore[i] = machine_.readNumber(highScoreChannel);
        state.hiLevel[i] = machine_.readNumber(highScoreChannel);
        // The new result enters above the first result it equals or beats; the one just read
        // moves down a rank.
        if (state.score >= state.hiScore[i] && state.newRank == 0) {
            state.newRank = static_cast<float>(i);
            ++i;
            state.hiPicture[i] = state.hiPicture[i - 1];
            state.hiName[i] = state.hiName[i - 1];
            state.hiScore[i] = state.hiScore[i - 1];
            state.hiLevel[i] = state.hiLevel[i - 1];
            state.hiPicture[i - 1] = 1;
            state.hiName[i - 1].clear();
            state.hiScore[i - 1] = state.score;
            state.hiLevel[i - 1] = state.level;
        }
        if (i <= ranks) {
            showRank(i);
        }
    }
    machine_.closeTextFile(highScoreChannel);
    if (state.newRank != 0) {
        showRankText(static_cast<int>(state.newRank));
        chooseRankPicture();
        enterRankName();
        writeHighScores();
    }
    while (machine_.pollKey().empty()) {
    }
    machine_.clearScreen();
    machine_.endProgram();
}

void Game::showRank(int rank) {
    machine_.loadPicture(numberedFileName("scout", state.hiPicture[rank], ".spr"),
                         state.starPicture, 0);
    machine_.putBlock(rankPicturePlace(static_cast<float>(rank)), state.starPicture, 0,
                      PutAction::XOR);
    showRankText(rank);
}

void Game::showRankText(int rank) {
    const auto slot = static_cast<std::size_t>(rank);
    machine_.setCursor(rankRow(rank), rankColumn);
    machine_.printFormatted(rankTemplate,
                            {rank, state.hiName[slot], state.hiScore[slot], state.hiLevel[slot]},
                            LineEnd::Yes);
    machine_.setTextColour(heartColour);
    machine_.setCursor(rankRow(rank), heartColumn);
    machine_.printText(machine_.charText(heartCode), LineEnd::Yes);
    machine_.setTextColour(textColour);
}

// The arrows step through the five pictures (Up and Left back, Down and Right on), Enter takes
// the one shown.
void Game::chooseRankPicture() {
    const auto slot = static_cast<std::size_t>(state.newRank);
    float& picture = state.hiPicture[slot];
    while (state.pictureChosen == 0) {
        state.pickKey = machine_.pollKey();
        const std::string& key = state.pickKey;
        if (key == state.keyUp || key == state.keyLeft) {
            picture = picture - 1;
            if (picture < 1) {
                picture = pictures;
            }
        } else if (key == state.keyDown || key == state.keyRight) {
            picture = picture + 1;
            if (picture > pictures) {
                picture = 1;
            }
        } else {
            if (key.size() == 1 && key[0] == static_cast<char>(keys::enter)) {
                state.pictureChosen = 1;
            }
            continue;
        }
        machine_.loadPicture(numberedFileName("scout", picture, ".spr"), state.starPicture, 0);
        machine_.putBlock(rankPicturePlace(state.newRank), state.starPicture, 0, PutAction::COPY);
    }
}

void Game::enterRankName() {
    machine_.setCursor(rankRow(static_cast<int>(state.newRank)), nameColumn);
    std::array<LineItem, 1> name{};  // one text item
    machine_.readLine("", QuestionMark::No, LineEnd::Yes, name);
    std::erase_if(name[0].text, [](char character) {
        return unstorableCharacters.find(character) != std::string_view::npos;
    });
    state.hiName[static_cast<std::size_t>(state.newRank)] = std::move(name[0].text);
}

void Game::writeHighScores() {
    machine_.openTextFile(highScoreFile, highScoreChannel, FileMode::Writing);
    for (std::size_t i = 1; i <= ranks; ++i) {
        machine_.writeRecord(highScoreChannel, {state.hiPicture[i], state.hiName[i],
                                                state.hiScore[i], state.hiLevel[i]});
    }
    machine_.closeTextFile(highScoreChannel);
}

}  // namespace pinwheel::game
