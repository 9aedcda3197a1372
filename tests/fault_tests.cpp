// Faults as a player could meet them, through the whole programs on the headless platform: a
// data file that is cut short, too large or garbage; a high-score table that cannot be written
// (a full disk, a write-protected file); and a game killed while it rewrites its table.

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "game.h"
#include "game_fixture.h"
#include "machine/program_entry.h"
#include "platform/headless/headless_platform.h"
#include "platform/key_codes.h"
#include "prelude.h"
#include "scratch_directory.h"

namespace pinwheel::testing {
namespace {

constexpr const char* tableFile = "hscore.sco";
constexpr KeyPress enterKey{keys::enter, 0};
constexpr KeyPress spaceKey{keys::space, 0};
constexpr Nanoseconds keyGap = 50 * nanosecondsPerMillisecond;
// The game's start-up (its calibration) is over by then.
constexpr Nanoseconds tableKeysFrom = 5 * nanosecondsPerSecond;
// A run that waits for a key that never comes ends here: its window is closed.
constexpr Nanoseconds watchdogTime = 600 * nanosecondsPerSecond;

// Where a program reads a data file.
enum class Stage {
    GameStartUp,  // palette.pal, card1..5, tile1..4: the start-up and the first deal
    Prelude,      // palette.pal, palette2.pal, card6..10: the logo program
    StarFlight,   // star1.spr and star1.spm: a row cleared at chain stage 1
    HighScores,   // hscore.sco and scout1..5: the table after a game
};

// One run of a program on a fresh headless platform, in the current directory.
class ProgramRun {
  public:
    Platform platform;
    Machine machine{platform};
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>(machine);
    int status = -1;

    ProgramRun() { headless::scriptWindowClose(platform, watchdogTime); }

    // Keys pressed one after another, a little apart, from virtual time `from` on.
    void pressKeys(Nanoseconds from, const std::vector<KeyPress>& keys) {
        Nanoseconds at = from;
        for (const KeyPress key : keys) {
            headless::scriptKey(platform, at, key);
            at += keyGap;
        }
    }
    void typeText(std::vector<KeyPress>& keys, std::string_view text) {
        for (const char character : text) {
            keys.push_back({static_cast<std::uint8_t>(character), 0});
        }
    }

    // The game to its table with a result of `score`: Enter takes the first picture, the name
    // is typed, Enter, and a last key.
    void playTable(float score, std::string_view name = "NEW") {
        std::vector<KeyPress> keys = {enterKey};
        typeText(keys, name);
        keys.push_back(enterKey);
        keys.push_back(spaceKey);
        pressKeys(tableKeysFrom, keys);
        run([&] {
            game->startUp();
            game->state.score = score;
            game->state.level = 3;
            game->showHighScores();
        });
    }

    void play(Stage stage) {
        switch (stage) {
            case Stage::GameStartUp:
                run([&] {
                    game->startUp();
                    game->startTurn();
                    game->playerPhase();
                    game->resolveTurn();  // the first deal draws every tile kind
                });
                return;
            case Stage::Prelude:
                for (int second = 1; second <= 30; ++second) {
                    headless::scriptKey(platform, second * nanosecondsPerSecond, spaceKey);
                }
                run([&] { prelude::playPrelude(machine); });
                return;
            case Stage::StarFlight:
                run([&] {
                    game->startUp();
                    layBlockWithAUniformBottomRow();
                    game->resolveTurn();
                });
                return;
            case Stage::HighScores:
                playTable(100'000);
                return;
        }
    }

    std::optional<ErrorMessage> message() const {
        if (!machine.reportedError()) {
            return std::nullopt;
        }
        return machine.reportedError()->message();
    }

  private:
    void run(const std::function<void()>& steps) { status = runProgram(machine, steps); }

    // A 5 × 5 block whose bottom row is all of kind 1 and whose other lines are mixed.
    void layBlockWithAUniformBottomRow() {
        for (int y = 6; y <= game::lastRow; ++y) {
            for (int x = game::firstColumn; x < game::firstColumn + 5; ++x) {
                game->state.board(x, y) =
                    y == game::lastRow ? 1.0f : static_cast<float>((x + 2 * y) % 4 + 1);
            }
        }
    }
};

std::string messageName(const std::optional<ErrorMessage>& message) {
    return message ? std::string(messageText(*message)) : "no error";
}

// ---------------------------------------------------------------------------------------------
// Data files that are cut short, too large or garbage. Each case spoils one file of a fresh copy
// of the data and plays the program to where that file is read.

using Spoil = std::function<std::string(const std::string& bytes)>;

struct DataFault {
    const char* file;
    const char* fault;
    Spoil spoil;
    std::optional<ErrorMessage> expected;

    friend void PrintTo(const DataFault& c, std::ostream* out) { *out << c.file << " " << c.fault; }
};

constexpr std::size_t pictureHeaderBytes = 7;

std::string withWord(std::string bytes, std::size_t offset, std::uint16_t word) {
    bytes[offset] = static_cast<char>(word & 0xFF);
    bytes[offset + 1] = static_cast<char>(word >> 8);
    return bytes;
}

std::size_t pictureDataLength(const std::string& bytes) {
    return static_cast<std::uint8_t>(bytes[5]) + 256u * static_cast<std::uint8_t>(bytes[6]);
}

std::string repeatedText(std::string_view text, std::size_t bytes) {
    std::string repeated;
    while (repeated.size() < bytes) {
        repeated += text;
    }
    return repeated;
}

std::string numberLines(int count, std::string_view number) {
    std::string lines;
    for (int index = 0; index < count; ++index) {
        lines += std::string(number) + "\r\n";
    }
    return lines;
}

// What each picture file is put through: cut in its header or its data, empty, a length field
// beyond any block array (its bytes all there), a block header that describes more pixels than
// the array holds, bytes after its block, and text in its place.
std::vector<DataFault> pictureFaults(const char* file) {
    return {
        {file, "cut in its header", [](const std::string& b) { return b.substr(0, 4); },
         ErrorMessage::BadFileMode},
        {file, "cut in its data",
         [](const std::string& b) {
             return b.substr(0, pictureHeaderBytes + pictureDataLength(b) / 2);
         },
         ErrorMessage::BadFileMode},
        {file, "empty", [](const std::string&) { return std::string(); },
         ErrorMessage::BadFileMode},
        {file, "with a length beyond its array",
         [](const std::string& b) {
             std::string big = withWord(b, 5, 0xFFFF);
             big.resize(pictureHeaderBytes + 0xFFFF, '\x07');
             return big;
         },
         ErrorMessage::IllegalFunctionCall},
        {file, "with a block larger than its array",
         [](const std::string& b) { return withWord(withWord(b, 7, 8 * 320), 9, 200); },
         ErrorMessage::IllegalFunctionCall},
        {file, "with bytes after its block",
         [](const std::string& b) { return b + std::string(5000, '\x55'); }, std::nullopt},
        {file, "holding text",
         [](const std::string&) { return repeatedText("This is no picture.\r\n", 20'000); },
         ErrorMessage::IllegalFunctionCall},
    };
}

// Palette files: cut short, empty, longer than 768 numbers, numbers beyond 63 (taken to 6 bits),
// words where numbers belong (each reads as 0), a code 26 that ends the data early, a number
// too large for single precision.
std::vector<DataFault> paletteFaults(const char* file) {
    return {
        {file, "cut in half", [](const std::string& b) { return b.substr(0, b.size() / 2); },
         ErrorMessage::InputPastEndOfFile},
        {file, "empty", [](const std::string&) { return std::string(); },
         ErrorMessage::InputPastEndOfFile},
        {file, "of 900 numbers", [](const std::string&) { return numberLines(900, "21"); },
         std::nullopt},
        {file, "of numbers beyond 63", [](const std::string&) { return numberLines(768, "1000"); },
         std::nullopt},
        {file, "of words",
         [](const std::string&) { return repeatedText("This is no palette,\r\n", 20'000); },
         std::nullopt},
        {file, "ended early by code 26",
         [](const std::string& b) { return b.substr(0, 40) + '\x1a' + b.substr(40); },
         ErrorMessage::InputPastEndOfFile},
        {file, "with a number too large", [](const std::string& b) { return "1E39\r\n" + b; },
         ErrorMessage::Overflow},
    };
}

constexpr std::string_view fourRecords =
    "1,\"A\",9000,5\r\n2,\"B\",8000,4\r\n3,\"C\",7000,3\r\n4,\"D\",6000,2\r\n";

// The high-score table, read by a result of 100,000 that enters at rank 1.
std::vector<DataFault> tableFaults() {
    const auto text = [](std::string_view bytes) {
        return [bytes = std::string(bytes)](const std::string&) { return bytes; };
    };
    return {
        {tableFile, "of three records",
         text("1,\"A\",9000,5\r\n2,\"B\",8000,4\r\n3,\"C\",7000,3\r\n"),
         ErrorMessage::InputPastEndOfFile},
        {tableFile, "empty", text(""), ErrorMessage::InputPastEndOfFile},
        {tableFile, "of four records", text(fourRecords), std::nullopt},
        {tableFile, "of seven records",
         [](const std::string& b) { return b + "1,\"F\",1,1\r\n2,\"G\",0,0\r\n"; }, std::nullopt},
        {tableFile, "with a name of 300 characters",
         [](const std::string& b) { return "1,\"" + std::string(300, 'L') + "\"" + b.substr(10); },
         std::nullopt},
        {tableFile, "with picture 9", [](const std::string& b) { return "9" + b.substr(1); },
         ErrorMessage::FileNotFound},
        {tableFile, "with picture 2.5", [](const std::string& b) { return "2.5" + b.substr(1); },
         ErrorMessage::FileNotFound},
        {tableFile, "with picture 1E30", [](const std::string& b) { return "1E30" + b.substr(1); },
         ErrorMessage::FileNotFound},
        {tableFile, "with a score too large",
         text("1,\"A\",1E39,5\r\n2,\"B\",8000,4\r\n3,\"C\",7000,3\r\n4,\"D\",6000,2\r\n"),
         ErrorMessage::Overflow},
        {tableFile, "holding text", text(repeatedText("This is no table.\r\n", 400)),
         ErrorMessage::FileNotFound},  // each field reads as 0: picture 0 has no file
    };
}

// The logo program reads the title picture's cards 6..10 and its palette; the game the rest.
Stage stageOf(std::string_view file) {
    if (file == tableFile || file.starts_with("scout")) {
        return Stage::HighScores;
    }
    if (file.starts_with("star")) {
        return Stage::StarFlight;
    }
    constexpr int firstTitleCard = 6;
    const bool titleCard = file.starts_with("card") && std::atoi(file.data() + 4) >= firstTitleCard;
    return titleCard || file == "palette2.pal" ? Stage::Prelude : Stage::GameStartUp;
}

std::vector<DataFault> everyDataFault() {
    std::vector<DataFault> faults;
    for (const char* picture :
         {"card3.spr", "card8.spr", "tile4.spr", "star1.spr", "star1.spm", "scout3.spr"}) {
        for (DataFault& fault : pictureFaults(picture)) {
            faults.push_back(std::move(fault));
        }
    }
    for (const char* palette : {"palette.pal", "palette2.pal"}) {
        for (DataFault& fault : paletteFaults(palette)) {
            faults.push_back(std::move(fault));
        }
    }
    for (DataFault& fault : tableFaults()) {
        faults.push_back(std::move(fault));
    }
    return faults;
}

class DataFaultTest : public ::testing::TestWithParam<DataFault> {
  protected:
    ScratchDirectory scratch;
    DataFaultTest() { copyGameData(scratch.path()); }
};

TEST_P(DataFaultTest, StopsWithItsMessageOrPlaysOn) {
    const DataFault& fault = GetParam();
    const std::string original = readFileBytes(fault.file);
    ASSERT_FALSE(original.empty()) << fault.file;
    const std::string spoiled = fault.spoil(original);
    writeFileBytes(fault.file, spoiled);
    const std::string tableBefore = readFileBytes(tableFile);

    ProgramRun run;
    run.play(stageOf(fault.file));

    EXPECT_EQ(messageName(run.message()), messageName(fault.expected))
        << fault.file << " " << fault.fault;
    EXPECT_EQ(run.status == 0, !fault.expected.has_value()) << "exit status " << run.status;
    if (fault.expected) {
        EXPECT_EQ(readFileBytes(tableFile), tableBefore) << "a stopped game rewrote its table";
    }
}

std::string caseName(const ::testing::TestParamInfo<DataFault>& info) {
    std::string name = std::string(info.param.file) + "_" + info.param.fault;
    for (char& character : name) {
        if (!std::isalnum(static_cast<unsigned char>(character))) {
            character = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DataFaultTest, ::testing::ValuesIn(everyDataFault()), caseName);

// A refused load writes nothing past its array: the arrays after it in the game-state record
// still hold what they held.
class ArrayBoundsTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    ArrayBoundsTest() { copyGameData(scratch.path()); }

    static std::string blockBytes(std::span<const std::uint16_t> array, std::size_t bytes) {
        return {reinterpret_cast<const char*>(array.data()), bytes};
    }
    static std::string oversized(const std::string& picture) {
        std::string big = withWord(picture, 5, 0xFFFF);
        big.resize(pictureHeaderBytes + 0xFFFF, '\x07');
        return big;
    }
};

TEST_F(ArrayBoundsTest, AnOversizedLastTileLeavesThePictureBufferAsTheBackdropLeftIt) {
    writeFileBytes("tile4.spr", oversized(readFileBytes("tile4.spr")));
    const std::string lastCard = readFileBytes("card5.spr").substr(pictureHeaderBytes);
    ProgramRun run;
    run.play(Stage::GameStartUp);
    EXPECT_EQ(messageName(run.message()), "Illegal function call");
    EXPECT_EQ(blockBytes(run.game->state.pictureBuffer, lastCard.size()), lastCard);
}

TEST_F(ArrayBoundsTest, AnOversizedStarMaskLeavesTheStarPictureAsItWasLoaded) {
    writeFileBytes("star1.spm", oversized(readFileBytes("star1.spm")));
    const std::string star = readFileBytes("star1.spr").substr(pictureHeaderBytes);
    ProgramRun run;
    run.play(Stage::StarFlight);
    EXPECT_EQ(messageName(run.message()), "Illegal function call");
    EXPECT_EQ(blockBytes(run.game->state.starPicture, star.size()), star);
}

// ---------------------------------------------------------------------------------------------
// A table that cannot be written: the player has seen the whole table and typed the name; the
// old table stays whole and nothing is left beside it.

class TableWriteTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    TableWriteTest() { copyGameData(scratch.path()); }

    // The names in the current directory that were not there before.
    static std::vector<std::string> strayNames(const std::vector<std::string>& before) {
        std::vector<std::string> stray;
        for (const std::string& name : namesIn(".")) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                stray.push_back(name);
            }
        }
        return stray;
    }

    // Plays a result into the table and checks that it stopped with `expected` after the name
    // was typed, leaving the old table as it was.
    void expectRewriteRefused(ErrorMessage expected) {
        const std::string old = readFileBytes(tableFile);
        const std::vector<std::string> before = namesIn(".");
        ProgramRun run;
        run.playTable(100'000, "WRITER");
        EXPECT_EQ(messageName(run.message()), messageName(expected));
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.game->state.hiName[1], "WRITER");  // the name entry was over
        EXPECT_EQ(readFileBytes(tableFile), old);
        EXPECT_TRUE(strayNames(before).empty());
    }
};

TEST_F(TableWriteTest, AFileSizeLimitWhileWritingIsDiskFull) {
    // The host's limit on a file's size fails the write as a full disk does (EFBIG), here
    // without a file system of its own.
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
    rlimit savedLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    rlimit small = savedLimit;
    small.rlim_cur = 20;  // room for one record, not two
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    expectRewriteRefused(ErrorMessage::DiskFull);
    ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    ::sigaction(SIGXFSZ, &saved, nullptr);
}

// A small tmpfs in the scratch directory, seen by this test process alone (needs the right to
// make mounts, as a superuser has).
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& where) : where_(where) {
        std::filesystem::create_directory(where);
        static const bool privateMounts =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = privateMounts &&
                   ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=1m,nr_inodes=200") == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

    // Fills what room is left with one file.
    void fill() const {
        const std::string filler = where_ + "/filler";
        std::FILE* file = std::fopen(filler.c_str(), "wb");
        const std::string block(4096, 'F');
        while (file != nullptr &&
               std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
        }
        if (file != nullptr) {
            std::fclose(file);
        }
    }

  private:
    std::string where_;
    bool mounted_ = false;
};

TEST_F(TableWriteTest, AFullDiskIsDiskFull) {
    SmallDisk disk("disk");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs CAP_SYS_ADMIN); the file size "
                        "limit test covers the write";
    }
    copyGameData("disk");
    disk.fill();
    std::filesystem::current_path("disk");
    expectRewriteRefused(ErrorMessage::DiskFull);
    std::filesystem::current_path(scratch.path());
}

TEST_F(TableWriteTest, AWriteProtectedTableIsPathFileAccessError) {
    // No write permission for anyone: refused whoever runs the game, a superuser too, whom the
    // permission bits alone would not stop.
    ASSERT_EQ(::chmod(tableFile, 0444), 0);
    expectRewriteRefused(ErrorMessage::PathFileAccessError);
    struct stat status {};
    ASSERT_EQ(::stat(tableFile, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
}

TEST_F(TableWriteTest, ATableWritableByItsOwnerIsRewritten) {
    ASSERT_EQ(::chmod(tableFile, 0644), 0);
    ProgramRun run;
    run.playTable(100'000, "WRITER");
    EXPECT_EQ(messageName(run.message()), "no error");
    EXPECT_TRUE(readFileBytes(tableFile).starts_with("1,\"WRITER\",100000,3\r\n"));
    struct stat status {};
    ASSERT_EQ(::stat(tableFile, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// ---------------------------------------------------------------------------------------------
// A player who may write the table but not its folder (a shared games folder, a table set up for
// one player): the new table cannot be made beside the old, so the old one is rewritten in place.
// The superuser the tests run as is not held back by permission bits, so each case runs as
// another user, in a process of its own; run by anyone else, as that user.

constexpr uid_t otherUser = 65'534;  // nobody
constexpr gid_t otherGroup = 65'534;

// Runs `body` as a user whom the permission bits hold (another user when this one is the
// superuser) and answers its exit status; none where no other user can be taken on.
std::optional<int> exitStatusAsPlainUser(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(otherGroup, otherGroup, otherGroup) != 0 ||
             ::setresuid(otherUser, otherUser, otherUser) != 0)) {
            ::_exit(127);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

struct FolderCase {
    const char* name;
    mode_t folderMode;
    bool folderMine;  // owned by the user who plays
    mode_t tableMode;
    bool tableMine;
    std::optional<ErrorMessage> expected;
    bool sameFile;  // the table keeps its file (rewritten in place) rather than a new one
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class TableFolderTest : public ::testing::TestWithParam<FolderCase> {};

// How a run as the other user ended: its message, as a status.
enum RunEnd { EndedInOrder = 0, EndedWithAccessError = 1, EndedOtherwise = 2 };

TEST_P(TableFolderTest, RewritesTheTableInPlaceOnlyWhereNoNewFileCanBeMade) {
    const FolderCase& c = GetParam();
    ScratchDirectory scratch;
    const std::filesystem::path folder = scratch.path() / "games";
    std::filesystem::create_directory(folder);
    copyGameData(folder);
    const std::string table = (folder / tableFile).string();
    const bool superuser = ::geteuid() == 0;
    const uid_t player = superuser ? otherUser : ::geteuid();
    const gid_t playerGroup = superuser ? otherGroup : ::getegid();
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(table.c_str(), c.tableMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    if (superuser) {
        // Not the player's: the superuser's own.
        ASSERT_EQ(::chown(table.c_str(), c.tableMine ? player : 0, c.tableMine ? playerGroup : 0),
                  0);
        ASSERT_EQ(
            ::chown(folder.c_str(), c.folderMine ? player : 0, c.folderMine ? playerGroup : 0), 0);
    } else if (!c.tableMine || !c.folderMine) {
        GTEST_SKIP() << "needs a file or folder of another user: run as the superuser";
    }
    const std::string old = readFileBytes(table);
    struct stat before {};
    ASSERT_EQ(::stat(table.c_str(), &before), 0);
    const std::vector<std::string> namesBefore = namesIn(folder);

    const std::optional<int> end = exitStatusAsPlainUser([&] {
        if (::chdir(folder.c_str()) != 0) {
            return static_cast<int>(EndedOtherwise);
        }
        ProgramRun run;
        run.playTable(100'000, "WRITER");
        if (!run.message()) {
            return static_cast<int>(EndedInOrder);
        }
        return static_cast<int>(*run.message() == ErrorMessage::PathFileAccessError
                                    ? EndedWithAccessError
                                    : EndedOtherwise);
    });
    ::chmod(folder.c_str(), 0755);  // so that the scratch directory can be removed
    if (!end) {
        GTEST_SKIP() << "no other user can be taken on here (setresuid refused)";
    }
    EXPECT_EQ(*end, c.expected ? EndedWithAccessError : EndedInOrder) << c.name;
    const std::string now = readFileBytes(table);
    struct stat after {};
    ASSERT_EQ(::stat(table.c_str(), &after), 0);
    if (c.expected) {
        EXPECT_EQ(now, old);
    } else {
        EXPECT_TRUE(now.starts_with("1,\"WRITER\",100000,3\r\n")) << now;
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile) << c.name;
    }
    EXPECT_EQ(after.st_mode & 07777, c.tableMode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(namesIn(folder), namesBefore) << "nothing is left beside the table";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TableFolderTest,
    ::testing::Values(
        FolderCase{"a folder the player may write: a new table replaces the old", 0755, true, 0644,
                   true, std::nullopt, false},
        FolderCase{"a folder the player may not write: the table is rewritten in place", 0755,
                   false, 0666, false, std::nullopt, true},
        FolderCase{"the player's own table in a read-only folder: rewritten in place", 0555, false,
                   0644, true, std::nullopt, true},
        FolderCase{"neither the folder nor the table: refused, the table as it was", 0755, false,
                   0644, false, ErrorMessage::PathFileAccessError, true}),
    ByCaseName{});

// ---------------------------------------------------------------------------------------------
// A game killed at random moments while it rewrites its table leaves the old table or the new
// one, never a partial file.
//
// The child plays game over after game over in a row, each result entering at rank 1, and
// tells the parent through a pipe after each table it finished; the parent kills it at a random
// moment and finds the file exactly as the last finished table or the next one left it.

constexpr int rewritesPerChild = 400;

float resultOf(int rewrite) {
    return static_cast<float>(100'000 + 10 * rewrite);
}

// One game over of the child's series, from the graphics screen on.
void playOneRewrite(int rewrite) {
    ProgramRun run;
    std::vector<KeyPress> keys = {enterKey};
    run.typeText(keys, "R" + std::to_string(rewrite));
    keys.push_back(enterKey);
    keys.push_back(spaceKey);
    run.pressKeys(0, keys);
    game::GameState& state = run.game->state;
    state.keyUp = {'\0', static_cast<char>(keys::scan::up)};
    state.keyDown = {'\0', static_cast<char>(keys::scan::down)};
    state.keyLeft = {'\0', static_cast<char>(keys::scan::left)};
    state.keyRight = {'\0', static_cast<char>(keys::scan::right)};
    runProgram(run.machine, [&] {
        run.machine.setScreenMode(13);
        run.machine.loadPalette("palette.pal");
        state.score = resultOf(rewrite);
        state.level = 1;
        run.game->showHighScores();
    });
}

// The tables the series leaves, the one before it first: played here, unkilled.
std::vector<std::string> tablesOfTheSeries() {
    std::vector<std::string> tables = {readFileBytes(tableFile)};
    for (int rewrite = 1; rewrite <= rewritesPerChild; ++rewrite) {
        playOneRewrite(rewrite);
        tables.push_back(readFileBytes(tableFile));
    }
    return tables;
}

// The hidden files a rewrite writes before it renames them over the table.
std::vector<std::string> unfinishedRewrites() {
    std::vector<std::string> names;
    for (const std::string& name : namesIn(".")) {
        if (name.starts_with(".hscore.sco.")) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(KilledRewriteTest, LeavesTheOldTableOrTheNewOneNeverAPartialFile) {
    ScratchDirectory scratch;
    copyGameData(scratch.path());
    const std::string firstTable = readFileBytes(tableFile);
    const std::vector<std::string> tables = tablesOfTheSeries();
    writeFileBytes(tableFile, firstTable);

    constexpr int killsInsideTheWriteWanted = 100;
    constexpr int mostKills = 3000;
    std::mt19937 random(20'261'224);
    int kills = 0;
    int killsInsideTheWrite = 0;
    int killsLeavingTheOld = 0;
    // The kills come within the first few rewrites: the span they are drawn from doubles while
    // they come before the first rewrite has finished, and shrinks while they come late.
    std::chrono::microseconds span{2'000};
    constexpr std::chrono::microseconds longestSpan{1'000'000};
    constexpr std::size_t lateRewrites = 4;
    while (killsInsideTheWrite < killsInsideTheWriteWanted && kills < mostKills) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            for (int rewrite = 1; rewrite <= rewritesPerChild; ++rewrite) {
                playOneRewrite(rewrite);
                const char done = 1;
                [[maybe_unused]] const ssize_t told = ::write(pipeEnds[1], &done, 1);
            }
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        std::uniform_int_distribution<long> delay(0, span.count());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ++kills;
        std::size_t finished = 0;
        char told[rewritesPerChild];
        for (ssize_t got; (got = ::read(pipeEnds[0], told, sizeof told)) > 0;) {
            finished += static_cast<std::size_t>(got);
        }
        ::close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill";
        ASSERT_LT(finished + 1, tables.size());
        if (finished == 0) {
            span = std::min(2 * span, longestSpan);
        } else if (finished > lateRewrites) {
            span = 3 * span / 4;
        }

        const std::string now = readFileBytes(tableFile);
        const bool old = now == tables[finished];
        const bool fresh = now == tables[finished + 1];
        ASSERT_TRUE(old || fresh) << "kill " << kills << " after " << finished
                                  << " rewrites left:\n"
                                  << now;
        killsLeavingTheOld += old ? 1 : 0;
        const std::vector<std::string> unfinished = unfinishedRewrites();
        killsInsideTheWrite += unfinished.empty() ? 0 : 1;
        for (const std::string& name : unfinished) {
            std::filesystem::remove(name);
        }
        writeFileBytes(tableFile, firstTable);
    }
    std::cout << kills << " kills, " << killsInsideTheWrite
              << " of them between the new file's creation and its rename; " << killsLeavingTheOld
              << " left the old table, " << kills - killsLeavingTheOld << " the new one\n";
    EXPECT_GE(killsInsideTheWrite, killsInsideTheWriteWanted);
    EXPECT_GT(killsLeavingTheOld, 0);
    EXPECT_GT(kills - killsLeavingTheOld, 0);
}

}  // namespace
}  // namespace pinwheel::testing
