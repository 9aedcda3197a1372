// The high-score table at game over: the five ranks read from "hscore.sco" and shown with their
// pictures, a new result's rank, its picture chosen with the arrows and its typed name, the
// file written anew, the last key, and every way the table can fail.

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "machine/program_entry.h"
#include "screen_text.h"

namespace pinwheel::testing {
namespace {

constexpr std::uint8_t textColour = 255;
constexpr std::uint8_t heartColour = 216;
constexpr std::uint8_t heartCode = 3;
constexpr int ranks = 5;
constexpr int nameColumn = 17;

// Keys are scripted this far apart, and the first after the table has long been drawn; a
// picture shows on the next frame, well within half a gap.
constexpr Nanoseconds keyGap = 100 * nanosecondsPerMillisecond;
// A window closed this late ends a table that waits for keys its script never gives.
constexpr Nanoseconds scriptGuard = 60 * nanosecondsPerSecond;

struct Record {
    int picture;
    std::string name;
    int score;
    int level;
};

// A record line as the game writes it: "3,"XYZ",12345,7" and CR LF.
std::string recordLine(const Record& record) {
    return std::to_string(record.picture) + ",\"" + record.name + "\"," +
           std::to_string(record.score) + "," + std::to_string(record.level) + "\r\n";
}

std::string tableFile(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records) {
        bytes += recordLine(record);
    }
    return bytes;
}

// Best first; every picture once, none at its own rank.
const std::vector<Record> storedTable = {
    {4, "ANNA", 5'000, 9}, {2, "BERT", 4'000, 7}, {5, "CARL", 3'000, 5},
    {1, "DORA", 2'000, 3}, {3, "EMIL", 1'000, 1},
};

int rankRow(int rank) {
    return 5 * rank - 2;
}

int pictureTop(int rank) {
    return 38 * rank - 28;
}

// A rank picture as its file holds it: 7 header bytes, then the block (its width in bits and
// its height, 16-bit words low byte first) and its pixels row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::string pixels;
};

Picture scoutPicture(int number) {
    const std::string bytes =
        readFileBytes(gameDataDirectory / ("scout" + std::to_string(number) + ".spr"));
    auto word = [&bytes](std::size_t at) {
        return static_cast<int>(static_cast<std::uint8_t>(bytes[at])) |
               static_cast<int>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
    };
    Picture picture;
    picture.width = word(7) / 8;
    picture.height = word(9);
    picture.pixels = bytes.substr(11, static_cast<std::size_t>(picture.width * picture.height));
    return picture;
}

using PixelAt = std::function<std::uint8_t(int x, int y)>;

PixelAt pixelsOf(const headless::PresentedFrame& frame) {
    return [&frame](int x, int y) { return frame.pixels[static_cast<std::size_t>(x + 320 * y)]; };
}

// Whether the picture place of `rank` shows the picture `number`.
bool placeShows(const PixelAt& pixel, int rank, int number) {
    const Picture picture = scoutPicture(number);
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            const auto want = static_cast<std::uint8_t>(
                picture.pixels[static_cast<std::size_t>(column + picture.width * row)]);
            if (pixel(column, pictureTop(rank) + row) != want) {
                return false;
            }
        }
    }
    return true;
}

// Whether the picture place of `rank` is empty.
bool placeIsEmpty(const PixelAt& pixel, int rank) {
    const Picture size = scoutPicture(1);
    for (int row = 0; row < size.height; ++row) {
        for (int column = 0; column < size.width; ++column) {
            if (pixel(column, pictureTop(rank) + row) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Fixes a file or directory against writing for as long as it lives: by its permission bits,
// or, for a superuser whom those do not stop, by the immutable attribute.
class WriteProtection {
  public:
    explicit WriteProtection(const std::filesystem::path& path) : path_(path) {
        if (::geteuid() != 0) {
            struct stat status {};
            active_ = ::stat(path.c_str(), &status) == 0 &&
                      ::chmod(path.c_str(), status.st_mode & 0555) == 0;
            mode_ = status.st_mode;
            return;
        }
        active_ = setImmutable(true);
    }
    ~WriteProtection() {
        if (!active_) {
            return;
        }
        if (::geteuid() != 0) {
            ::chmod(path_.c_str(), mode_);
        } else {
            setImmutable(false);
        }
    }
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    bool active() const { return active_; }

  private:
    bool setImmutable(bool immutable) const {
        const int descriptor = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(descriptor);
        return done;
    }

    std::filesystem::path path_;
    bool active_ = false;
    mode_t mode_ = 0;
};

// Files may not grow past `bytes` for as long as it lives, as on a disk that is full; the
// signal that would stop the process is ignored, so the write fails instead.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool active_ = false;
};

class HighScoreTest : public GameTest {
  protected:
    void SetUp() override {
        prepareScreen();
        writeFileBytes("hscore.sco", tableFile(storedTable));
        at_ = machine.emulatedTime() + 3 * keyGap;
    }

    // The keys of a whole table run, scripted up front one gap apart.
    void press(KeyPress key) {
        headless::scriptKey(platform, at_, key);
        at_ += keyGap;
    }
    void pressScan(std::uint8_t code) { press({0, code}); }
    void type(std::string_view text) {
        for (const char character : text) {
            press({static_cast<std::uint8_t>(character), 0});
        }
    }
    void pressEnter() { press({keys::enter, 0}); }
    // Enter on the picture, a name and Enter.
    void enterName(std::string_view name) {
        pressEnter();
        type(name);
        pressEnter();
    }
    // Ends the run where it then stands (the table is left on the screen to be looked at).
    void closeWindow() {
        headless::scriptWindowClose(platform, at_);
        at_ += keyGap;
    }
    // Asks for the screen as it stands half a gap before the next key.
    void requestFrame() { headless::requestFrameAt(platform, at_ - keyGap / 2); }

    // Runs the table to its end; answers the fatal error that stopped it, if one did.
    std::optional<ErrorMessage> runTable() {
        headless::scriptWindowClose(platform, scriptGuard);
        std::optional<ErrorMessage> failure;
        try {
            game.showHighScores();
        } catch (const ProgramEnd&) {
        } catch (const FatalError& error) {
            failure = error.message();
        }
        EXPECT_LT(machine.emulatedTime(), scriptGuard) << "the table waited for keys not given";
        headless::finishRequests(platform);
        return failure;
    }

    std::string fileBytes() const { return readFileBytes("hscore.sco"); }

    PixelAt screenPixels() const {
        return [this](int x, int y) { return machine.pixel(x, y); };
    }

    // Whether the text of `rank` shows `record`: the rank digit, the name cut to eight, the
    // score and the heart and level, from column 8.
    bool rankShows(int rank, const Record& record) const {
        const std::string name = (record.name + std::string(8, ' ')).substr(0, 8);
        const std::string score = std::to_string(record.score);
        const std::string level = std::to_string(record.level);
        const std::string text = "RANK " + std::to_string(rank) + "   " + name + " " +
                                 std::string(6 - score.size(), ' ') + score + "  ";
        return rowShows(rankRow(rank), 8, text, textColour) &&
               cellShows(rankRow(rank), 34, heartCode, heartColour) &&
               rowShows(rankRow(rank), 35, std::string(2 - level.size(), ' ') + level, textColour);
    }

    // Whether `rank` shows `record` with its picture.
    bool rankShowsWithPicture(int rank, const Record& record) const {
        return rankShows(rank, record) && placeShows(screenPixels(), rank, record.picture);
    }

    // Whether nothing of `rank` is on the screen: its text row and its picture place are empty.
    bool rankIsEmpty(int rank) const {
        for (int column = 1; column <= 40; ++column) {
            if (!cellShows(rankRow(rank), column, ' ', 0)) {
                return false;
            }
        }
        return placeIsEmpty(screenPixels(), rank);
    }

    // Whether the screen holds nothing but the status line.
    bool onlyTheStatusLineShows(std::string_view score, std::string_view level) const {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool inStatusLine = y >= 8 && y < 16 && x >= 240 && x < 312;
                if (!inStatusLine && machine.pixel(x, y) != 0) {
                    return false;
                }
            }
        }
        return rowShows(2, 31, score, textColour) && cellShows(2, 37, heartCode, heartColour) &&
               rowShows(2, 38, level, textColour);
    }

    bool screenIsEmpty() const { return countPixels(0) == 320 * 200; }

    // The names in the directory besides the data files (a temporary file left behind).
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (const std::string& name : namesIn(scratch.path())) {
            if (!std::filesystem::exists(gameDataDirectory / name)) {
                stray.push_back(name);
            }
        }
        return stray;
    }

    // The table with `record` entered at `rank`, cut to five.
    static std::vector<Record> withEntry(std::vector<Record> table, int rank,
                                         const Record& record) {
        table.insert(table.begin() + (rank - 1), record);
        table.resize(std::min<std::size_t>(table.size(), ranks));
        return table;
    }

  private:
    Nanoseconds at_ = 0;
};

std::string messageOf(const std::optional<ErrorMessage>& failure) {
    return failure ? std::string(messageText(*failure)) : "no fatal error";
}

// ---------------------------------------------------------------------------------------------
// The rank a result enters at, and the file written anew.

struct EntryCase {
    int score;
    int level;
    int rank;

    friend void PrintTo(const EntryCase& c, std::ostream* out) {
        *out << "score " << c.score << " at level " << c.level << " enters at rank " << c.rank;
    }
};

class EntryTest : public HighScoreTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, TheResultEntersAtItsRankAndTheFileIsWrittenAnew) {
    const EntryCase& c = GetParam();
    state.score = static_cast<float>(c.score);
    state.level = static_cast<float>(c.level);
    enterName("NEW");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(state.newRank, c.rank);
    const Record entry{1, "NEW", c.score, c.level};
    const std::vector<Record> table = withEntry(storedTable, c.rank, entry);
    EXPECT_EQ(fileBytes(), tableFile(table));
    EXPECT_TRUE(strayFiles().empty());
    // The whole table with the typed name; the new rank's place stays empty without an arrow.
    for (int rank = 1; rank <= ranks; ++rank) {
        const Record& shown = table[static_cast<std::size_t>(rank - 1)];
        if (rank == c.rank) {
            EXPECT_TRUE(rankShows(rank, shown)) << "rank " << rank;
            EXPECT_TRUE(placeIsEmpty(screenPixels(), rank)) << "rank " << rank;
        } else {
            EXPECT_TRUE(rankShowsWithPicture(rank, shown)) << "rank " << rank;
        }
    }
    EXPECT_TRUE(rowShows(
        2, 31, std::string(6 - std::to_string(c.score).size(), ' ') + std::to_string(c.score),
        textColour));
}

INSTANTIATE_TEST_SUITE_P(Ranks, EntryTest,
                         ::testing::Values(EntryCase{9'999, 12, 1},
                                           EntryCase{5'000, 11, 1},  // equal: above the old one
                                           EntryCase{4'999, 10, 2}, EntryCase{3'000, 6, 3},
                                           EntryCase{2'001, 4, 4}, EntryCase{1'500, 2, 5},
                                           EntryCase{1'000, 1, 5}),  // equal to rank 5
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return "Score" + std::to_string(info.param.score) + "EntersAtRank" +
                                    std::to_string(info.param.rank);
                         });

TEST_F(HighScoreTest, AScoreOfZeroEntersAboveAZeroAtRankFive) {
    std::vector<Record> zeroAtFive = storedTable;
    zeroAtFive[4] = {3, "ZERO", 0, 0};
    writeFileBytes("hscore.sco", tableFile(zeroAtFive));
    state.score = 0;
    state.level = 0;
    enterName("NIL");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(state.newRank, 5);
    EXPECT_EQ(fileBytes(), tableFile(withEntry(zeroAtFive, 5, {1, "NIL", 0, 0})));
    EXPECT_TRUE(rankShows(5, {1, "NIL", 0, 0}));
}

TEST_F(HighScoreTest, AnEntryAtRankFiveNeverShowsTheOldRankFive) {
    std::filesystem::remove("scout3.spr");  // the old rank 5's picture, and no other rank's
    state.score = 1'200;
    enterName("LOW");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_TRUE(rankShows(5, {1, "LOW", 1'200, 0}));
    EXPECT_TRUE(placeIsEmpty(screenPixels(), 5));
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 5, {1, "LOW", 1'200, 0})));
}

TEST_F(HighScoreTest, TheRecordIsWrittenInItsFixedForm) {
    state.score = 12'345;
    state.level = 7;
    pressScan(keys::scan::down);
    pressScan(keys::scan::down);
    enterName("XYZ");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(fileBytes(),
              "3,\"XYZ\",12345,7\r\n"
              "4,\"ANNA\",5000,9\r\n"
              "2,\"BERT\",4000,7\r\n"
              "5,\"CARL\",3000,5\r\n"
              "1,\"DORA\",2000,3\r\n");
}

// ---------------------------------------------------------------------------------------------
// A result that does not enter.

TEST_F(HighScoreTest, AResultBelowAllFiveAsksNothingAndLeavesTheFileAlone) {
    // Written by hand: blanks around the numbers, names with and without quotes.
    const std::string handWritten =
        " 4 , ANNA ,5000, 9\r\n2,\"BERT\" , 4000 ,7\r\n5,CARL,3000,5\r\n1,\"DORA\",2000,3\r\n"
        "3,EMIL,1000,1\r\n";
    writeFileBytes("hscore.sco", handWritten);
    struct stat before {};
    ASSERT_EQ(::stat("hscore.sco", &before), 0);
    state.score = 999;
    state.level = 1;
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(state.newRank, 0);
    for (int rank = 1; rank <= ranks; ++rank) {
        EXPECT_TRUE(rankShowsWithPicture(rank, storedTable[static_cast<std::size_t>(rank - 1)]))
            << "rank " << rank;
    }
    EXPECT_EQ(machine.callCount(Operation::ReadLine), 0u);
    EXPECT_EQ(fileBytes(), handWritten);
    struct stat after {};
    ASSERT_EQ(::stat("hscore.sco", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(HighScoreTest, AnyKeyEndsTheTableOnAClearedScreen) {
    state.score = 999;
    pressScan(keys::scan::up);  // an arrow key too
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_TRUE(screenIsEmpty());
    EXPECT_EQ(machine.pollKey(), "");  // the key was used up
    EXPECT_EQ(fileBytes(), tableFile(storedTable));
}

TEST_F(HighScoreTest, AfterAnEntryTheNextKeyEndsTheTableOnAClearedScreen) {
    state.score = 6'000;
    enterName("LAST");
    type("q");
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_TRUE(screenIsEmpty());
    EXPECT_EQ(machine.pollKey(), "");
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 1, {1, "LAST", 6'000, 0})));
}

// ---------------------------------------------------------------------------------------------
// Files of other lengths.

class FourRecordTest : public HighScoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(FourRecordTest, AFileOfFourRecordsServesAnEntryAtRanksOneToFour) {
    const int rank = GetParam();
    const std::vector<Record> four(storedTable.begin(), storedTable.begin() + 4);
    writeFileBytes("hscore.sco", tableFile(four));
    const int score = four[static_cast<std::size_t>(rank - 1)].score + 1;
    state.score = static_cast<float>(score);
    enterName("FOUR");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(fileBytes(), tableFile(withEntry(four, rank, {1, "FOUR", score, 0})));
}

INSTANTIATE_TEST_SUITE_P(Ranks, FourRecordTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Rank" + std::to_string(info.param); });

TEST_F(HighScoreTest, AFileOfFourRecordsFailsAtRankFiveWithTheFourShown) {
    const std::vector<Record> four(storedTable.begin(), storedTable.begin() + 4);
    writeFileBytes("hscore.sco", tableFile(four));
    state.score = 1'999;
    EXPECT_EQ(messageOf(runTable()), "Input past end of file");
    for (int rank = 1; rank <= 4; ++rank) {
        EXPECT_TRUE(rankShowsWithPicture(rank, four[static_cast<std::size_t>(rank - 1)]));
    }
    EXPECT_TRUE(rankIsEmpty(5));
    EXPECT_EQ(fileBytes(), tableFile(four));
}

TEST_F(HighScoreTest, AFileOfThreeRecordsFailsEvenAtRankOne) {
    const std::vector<Record> three(storedTable.begin(), storedTable.begin() + 3);
    writeFileBytes("hscore.sco", tableFile(three));
    state.score = 9'000;
    EXPECT_EQ(messageOf(runTable()), "Input past end of file");
    // The records read moved down a rank; the new rank's text waits for the loop's end.
    EXPECT_TRUE(rankIsEmpty(1));
    for (int rank = 2; rank <= 4; ++rank) {
        EXPECT_TRUE(rankShowsWithPicture(rank, three[static_cast<std::size_t>(rank - 2)]));
    }
    EXPECT_TRUE(rankIsEmpty(5));
    EXPECT_EQ(fileBytes(), tableFile(three));
}

TEST_F(HighScoreTest, RecordsAfterTheFifthAreIgnoredAndDroppedOnRewrite) {
    std::vector<Record> six = storedTable;
    six.push_back({2, "FRED", 500, 1});
    writeFileBytes("hscore.sco", tableFile(six));
    state.score = 4'500;
    state.level = 6;
    enterName("SIXTH");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 2, {1, "SIXTH", 4'500, 6})));
}

TEST_F(HighScoreTest, ASixthRecordStaysWhenNothingEnters) {
    std::vector<Record> six = storedTable;
    six.push_back({2, "FRED", 500, 1});
    writeFileBytes("hscore.sco", tableFile(six));
    state.score = 700;
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(fileBytes(), tableFile(six));
    EXPECT_TRUE(rankShowsWithPicture(5, storedTable[4]));
}

// ---------------------------------------------------------------------------------------------
// The picture choice.

struct PictureCase {
    std::string_view name;
    std::vector<KeyPress> keys;
    std::vector<int> shown;  // the picture after each key; 0 for an empty place
    int chosen;

    friend void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }
};

const KeyPress arrowUp{0, keys::scan::up};
const KeyPress arrowDown{0, keys::scan::down};
const KeyPress arrowLeft{0, keys::scan::left};
const KeyPress arrowRight{0, keys::scan::right};

class PictureTest : public HighScoreTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, TheArrowsStepThroughTheFivePictures) {
    const PictureCase& c = GetParam();
    constexpr int rank = 3;
    state.score = 3'500;
    requestFrame();  // the table drawn, before any key
    for (const KeyPress& key : c.keys) {
        press(key);
        requestFrame();
    }
    enterName("PIC");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    const auto frames = headless::requestedFrames(platform);
    ASSERT_EQ(frames.size(), c.keys.size() + 1);
    EXPECT_TRUE(placeIsEmpty(pixelsOf(frames[0]), rank));
    EXPECT_TRUE(placeShows(pixelsOf(frames[0]), rank + 1, storedTable[2].picture));
    for (std::size_t index = 0; index < c.keys.size(); ++index) {
        const PixelAt pixels = pixelsOf(frames[index + 1]);
        const int want = c.shown[index];
        EXPECT_TRUE(want == 0 ? placeIsEmpty(pixels, rank) : placeShows(pixels, rank, want))
            << "after key " << index + 1 << " picture " << want;
    }
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, rank, {c.chosen, "PIC", 3'500, 0})));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PictureTest,
    ::testing::Values(
        PictureCase{
            "UpFiveTimes", {arrowUp, arrowUp, arrowUp, arrowUp, arrowUp}, {5, 4, 3, 2, 1}, 1},
        PictureCase{"LeftTwice", {arrowLeft, arrowLeft}, {5, 4}, 4},
        PictureCase{"DownTwice", {arrowDown, arrowDown}, {2, 3}, 3},
        PictureCase{"RightFiveTimes",
                    {arrowRight, arrowRight, arrowRight, arrowRight, arrowRight},
                    {2, 3, 4, 5, 1},
                    1},
        PictureCase{"UpThenDown", {arrowUp, arrowDown}, {5, 1}, 1},
        PictureCase{"OtherKeysDoNothing",
                    {{'x', 0}, {keys::space, 0}, {keys::escape, 0}, {0, keys::scan::home}},
                    {0, 0, 0, 0},
                    1}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The name.

struct NameCase {
    std::string_view label;
    std::vector<KeyPress> typed;
    std::string_view stored;

    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }
};

std::vector<KeyPress> keysOf(std::string_view text) {
    std::vector<KeyPress> pressed;
    for (const char character : text) {
        pressed.push_back({static_cast<std::uint8_t>(character), 0});
    }
    return pressed;
}

class NameTest : public HighScoreTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, TheTypedNameIsStoredInItsQuotedField) {
    const NameCase& c = GetParam();
    state.score = 4'500;
    state.level = 2;
    pressEnter();
    for (const KeyPress& key : c.typed) {
        press(key);
    }
    pressEnter();
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    const Record entry{1, std::string(c.stored), 4'500, 2};
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 2, entry)));
    // What was stored reads back as the same name.
    machine.openTextFile("hscore.sco", 1, FileMode::Reading);
    for (int field = 0; field < 4; ++field) {
        machine.readString(1);
    }
    machine.readNumber(1);
    EXPECT_EQ(machine.readString(1), c.stored);
    EXPECT_EQ(machine.readNumber(1), 4'500);
    EXPECT_EQ(machine.readNumber(1), 2);
    machine.closeTextFile(1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(NameCase{"Plain", keysOf("MO"), "MO"}, NameCase{"Empty", {}, ""},
                      NameCase{"TenCharacters", keysOf("ABCDEFGHIJ"), "ABCDEFGHIJ"},
                      NameCase{"QuotedWithAComma", keysOf("\"A,B\""), "A,B"},
                      NameCase{"DoubleQuoteDropped", keysOf("AB\"CD"), "ABCD"},
                      NameCase{"EndOfDataCodeDropped", {{'A', 0}, {26, 0}, {'B', 0}}, "AB"},
                      NameCase{"BlanksInside", keysOf("  LE ON  "), "LE ON"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST_F(HighScoreTest, AnEmptyNameIsShownAsEightBlanks) {
    state.score = 4'500;
    enterName("");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_TRUE(rankShows(2, {1, "", 4'500, 0}));
    EXPECT_EQ(screenText(machine, rankRow(2), nameColumn, 8, textColour), "        ");
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 2, {1, "", 4'500, 0})));
}

TEST_F(HighScoreTest, ALongNameRunsOverTheRowAndIsCutToEightNextTime) {
    state.score = 8'000;
    enterName("ABCDEFGHIJ");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_TRUE(rowShows(rankRow(1), nameColumn, "ABCDEFGHIJ", textColour));
    EXPECT_TRUE(rowShows(rankRow(1), 28, "8000", textColour));

    // The next game shows the table again.
    Platform nextPlatform;
    Machine nextMachine{nextPlatform};
    game::Game nextGame{nextMachine};
    nextMachine.setScreenMode(13);
    nextGame.state.score = 10;
    headless::scriptWindowClose(nextPlatform, nextMachine.emulatedTime() + nanosecondsPerSecond);
    EXPECT_THROW(nextGame.showHighScores(), ProgramEnd);
    EXPECT_EQ(screenText(nextMachine, rankRow(1), nameColumn, 15, textColour), "ABCDEFGH   8000");
}

TEST_F(HighScoreTest, ACommaOutsideQuotesIsRefusedAndTheEntryGoesOnBelow) {
    state.score = 4'500;
    enterName("A,B");
    type("CD");
    pressEnter();
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    const int row = rankRow(2);
    EXPECT_TRUE(rowShows(row, nameColumn, "A,B", textColour));
    EXPECT_TRUE(rowShows(row + 2, 1, "Redo from start", textColour));
    EXPECT_TRUE(rowShows(row + 3, 1, "CD", textColour));
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 2, {1, "CD", 4'500, 0})));
}

// ---------------------------------------------------------------------------------------------
// Failures: the message, and what stays on the screen.

TEST_F(HighScoreTest, AMissingFileStopsWithOnlyTheStatusLineShown) {
    std::filesystem::remove("hscore.sco");
    state.score = 1'234;
    state.level = 5;
    EXPECT_EQ(messageOf(runTable()), "File not found");
    EXPECT_TRUE(onlyTheStatusLineShows("  1234", " 5"));
    EXPECT_FALSE(std::filesystem::exists("hscore.sco"));
}

TEST_F(HighScoreTest, AMissingPictureStopsWithTheRanksShownSoFar) {
    std::filesystem::remove("scout5.spr");  // rank 3's picture
    state.score = 100;
    EXPECT_EQ(messageOf(runTable()), "File not found");
    EXPECT_TRUE(rankShowsWithPicture(1, storedTable[0]));
    EXPECT_TRUE(rankShowsWithPicture(2, storedTable[1]));
    for (int rank = 3; rank <= ranks; ++rank) {
        EXPECT_TRUE(rankIsEmpty(rank)) << "rank " << rank;
    }
    EXPECT_EQ(fileBytes(), tableFile(storedTable));
}

TEST_F(HighScoreTest, AMissingPictureInTheChoiceStopsWithTheWholeTableShown) {
    std::vector<Record> withoutFive = storedTable;
    withoutFive[2].picture = 1;
    writeFileBytes("hscore.sco", tableFile(withoutFive));
    std::filesystem::remove("scout5.spr");
    state.score = 9'000;
    pressScan(keys::scan::up);
    EXPECT_EQ(messageOf(runTable()), "File not found");
    EXPECT_TRUE(rankShows(1, {1, "", 9'000, 0}));
    EXPECT_TRUE(placeIsEmpty(screenPixels(), 1));
    for (int rank = 2; rank <= ranks; ++rank) {
        EXPECT_TRUE(rankShowsWithPicture(rank, withoutFive[static_cast<std::size_t>(rank - 2)]));
    }
    EXPECT_EQ(fileBytes(), tableFile(withoutFive));
}

// A rewrite that fails leaves the whole table and the typed name on the screen, and the old
// file whole with nothing beside it.
class FailedRewriteTest : public HighScoreTest {
  protected:
    void expectRewriteFails(std::string_view message) {
        state.score = 3'500;
        state.level = 4;
        enterName("KEPT");
        EXPECT_EQ(messageOf(runTable()), message);
        const std::vector<Record> table = withEntry(storedTable, 3, {1, "KEPT", 3'500, 4});
        for (int rank = 1; rank <= ranks; ++rank) {
            const Record& shown = table[static_cast<std::size_t>(rank - 1)];
            EXPECT_TRUE(rank == 3 ? rankShows(rank, shown) : rankShowsWithPicture(rank, shown))
                << "rank " << rank;
        }
        EXPECT_EQ(fileBytes(), tableFile(storedTable));
    }
};

TEST_F(FailedRewriteTest, AWriteProtectedFile) {
    WriteProtection protection(scratch.path() / "hscore.sco");
    if (!protection.active()) {
        GTEST_SKIP() << "this file system cannot protect a file against a superuser";
    }
    expectRewriteFails("Path/File access error");
    EXPECT_TRUE(strayFiles().empty());
}

// The new table cannot be made beside the old one, but the old one may be written: it is
// rewritten in place (tests/fault_tests.cpp tries the same as a user the permission bits hold).
TEST_F(FailedRewriteTest, AWriteProtectedDirectoryHasTheTableRewrittenInPlace) {
    struct stat before {};
    ASSERT_EQ(::stat("hscore.sco", &before), 0);
    WriteProtection protection(scratch.path());
    if (!protection.active()) {
        GTEST_SKIP() << "this file system cannot protect a directory against a superuser";
    }
    state.score = 3'500;
    state.level = 4;
    enterName("KEPT");
    closeWindow();
    EXPECT_EQ(messageOf(runTable()), "no fatal error");
    EXPECT_EQ(fileBytes(), tableFile(withEntry(storedTable, 3, {1, "KEPT", 3'500, 4})));
    struct stat after {};
    ASSERT_EQ(::stat("hscore.sco", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(FailedRewriteTest, AFileLockedByAnotherProgram) {
    const int other = ::open("hscore.sco", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    expectRewriteFails("Permission denied");
    ::close(other);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(FailedRewriteTest, TheReportFollowsTheTypedNameAndTheProgramFails) {
    const int other = ::open("hscore.sco", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    state.score = 3'500;
    enterName("KEPT");
    type("k");  // for the report's prompt
    const int status = runProgram(machine, [this] { game.showHighScores(); });
    ::close(other);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(rowShows(rankRow(3), nameColumn, "KEPT", textColour));
    EXPECT_TRUE(rowShows(rankRow(3) + 1, 1, "Permission denied in openTextFile", textColour));
    // The place after the message runs over one row or two.
    EXPECT_TRUE(rowShows(rankRow(3) + 2, 1, "Hit any key to return to system", textColour) ||
                rowShows(rankRow(3) + 3, 1, "Hit any key to return to system", textColour));
    EXPECT_EQ(fileBytes(), tableFile(storedTable));
}

TEST_F(FailedRewriteTest, AFullDisk) {
    const FileSizeLimit limit(40);  // room for two records of the new file
    ASSERT_TRUE(limit.active());
    expectRewriteFails("Disk full");
    EXPECT_TRUE(strayFiles().empty());
}

}  // namespace
}  // namespace pinwheel::testing
