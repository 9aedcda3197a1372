// What the machine tells the platform the program waits for: a key (polls in a row that find
// none, or a wait for a key), a typed line, or nothing; told only when it changes.

#include <array>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game.h"
#include "game_fixture.h"
#include "platform/key_codes.h"
#include "prelude.h"

namespace pinwheel::testing {
namespace {

using Wait = ProgramWait;

constexpr Nanoseconds ms = nanosecondsPerMillisecond;
constexpr KeyPress letterA{'A', 0};
constexpr KeyPress enterKey{keys::enter, 0};
constexpr KeyPress downKey{0, keys::scan::down};
constexpr KeyPress spaceKey{' ', 0};

std::vector<Wait> waitsOf(Platform& platform) {
    std::vector<Wait> waits;
    for (const headless::WaitReport& report : headless::waitReports(platform)) {
        waits.push_back(report.wait);
    }
    return waits;
}

struct WaitCase {
    const char* name;
    std::function<void(Machine&)> steps;
    std::vector<Wait> told;

    // Shown by name where a case fails, rather than as the bytes of the struct.
    friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

class MachineWaits : public MachineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(MachineWaits, AreToldAsTheyChange) {
    enterGraphicsMode();
    GetParam().steps(machine);
    EXPECT_EQ(waitsOf(platform), GetParam().told);
}

void pollTimes(Machine& machine, int times) {
    for (int poll = 0; poll < times; ++poll) {
        machine.pollKey();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, MachineWaits,
    ::testing::Values(
        WaitCase{"OnePollIsNoWait", [](Machine& machine) { machine.pollKey(); }, {}},
        WaitCase{"PollsInARowAreAKeyWaitToldOnce",
                 [](Machine& machine) { pollTimes(machine, 1'000); },
                 {Wait::Key}},
        WaitCase{"AnotherOperationEndsTheKeyWait",
                 [](Machine& machine) {
                     pollTimes(machine, 3);
                     machine.setTextColour(4);
                     machine.setTextColour(5);
                 },
                 {Wait::Key, Wait::Nothing}},
        // The player loop draws between its polls: however long it runs, it waits for nothing.
        WaitCase{"ALoopThatDrawsBetweenPollsNeverWaits",
                 [](Machine& machine) {
                     for (int pass = 0; pass < 1'000; ++pass) {
                         machine.pollKey();
                         machine.plotPoint({10, 10}, pass % 200);
                     }
                 },
                 {}},
        WaitCase{"AWaitWithoutALimitIsAKeyWait",
                 [](Machine& machine) {
                     headless::scriptKey(machine.platform(), machine.emulatedTime() + 5 * ms,
                                         letterA);
                     machine.waitKeyOrTime(0);
                     machine.pollKey();
                 },
                 {Wait::Key}},
        WaitCase{"ATimedPauseIsNoWait", [](Machine& machine) { machine.waitKeyOrTime(1); }, {}}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

TEST_F(MachineTest, PollsThatFindKeysKeepTheKeyWait) {
    enterGraphicsMode();
    pollTimes(machine, 2);
    for (int key = 0; key < 3; ++key) {
        headless::scriptKey(platform, machine.emulatedTime(), letterA);
        std::string found;
        while (found.empty()) {
            found = machine.pollKey();
        }
    }
    EXPECT_EQ(waitsOf(platform), std::vector<Wait>{Wait::Key});
}

TEST_F(MachineTest, ALineEntryIsToldAsALineUntilTheNextOperation) {
    enterGraphicsMode();
    pollTimes(machine, 2);
    for (const KeyPress key : {letterA, enterKey}) {
        headless::scriptKey(platform, machine.emulatedTime() + 10 * ms, key);
    }
    std::array<LineItem, 1> items{};
    machine.readLine("", QuestionMark::No, LineEnd::Yes, items);
    EXPECT_EQ(items[0].text, "A");
    EXPECT_EQ(waitsOf(platform), (std::vector<Wait>{Wait::Key, Wait::Nothing, Wait::Line}));
    machine.clearScreen();
    EXPECT_EQ(waitsOf(platform).back(), Wait::Nothing);
}

// A whole game with its logo, in-process as the web page runs it: the logo's key, the title
// picture's space bar, six turns ended by Enter, and a table it enters (its last score is 0).
class WholeGameWaits : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    std::array<EmbeddedProgram, 1> programs{{{"prelude", prelude::runPrelude}}};
    Platform platform{{.embeddedPrograms = programs}};

    WholeGameWaits() {
        copyGameData(scratch.path());
        std::ofstream("hscore.sco", std::ios::binary)
            << "1,\"ZEPHYR\",24000,9\r\n2,\"MISTRAL\",15500,7\r\n3,\"BREEZE\",8800,4\r\n"
               "4,\"GUST\",4200,2\r\n5,\"PUFF\",0,1\r\n";
    }
    void press(int atMs, KeyPress key) { headless::scriptKey(platform, atMs * ms, key); }
};

TEST_F(WholeGameWaits, KeyWaitsAndTheNameLineAreToldAndNoTurnWaits) {
    constexpr int logoKeyMs = 20'000, titleKeyMs = 22'000, firstEnterMs = 25'000;
    constexpr int turns = 6, tableMs = firstEnterMs + 1'000 * turns + 1'000;
    press(logoKeyMs, letterA);
    press(titleKeyMs, spaceKey);
    for (int turn = 0; turn < turns; ++turn) {
        press(firstEnterMs + 1'000 * turn, enterKey);
    }
    press(tableMs, downKey);
    press(tableMs + 500, enterKey);
    press(tableMs + 1'000, letterA);
    press(tableMs + 1'100, enterKey);
    press(tableMs + 2'000, spaceKey);
    headless::endRunAt(platform, (tableMs + 5'000) * ms);

    EXPECT_EQ(game::runGame(platform), 0);
    EXPECT_EQ(waitsOf(platform),
              (std::vector<Wait>{
                  Wait::Key, Wait::Nothing,   // the logo's wait for any key
                  Wait::Key, Wait::Nothing,   // the title picture's wait for the space bar
                  Wait::Key, Wait::Nothing,   // the picture choice, until Down shows another
                  Wait::Key, Wait::Nothing,   // and again, until Enter takes it
                  Wait::Line, Wait::Nothing,  // the name
                  Wait::Key, Wait::Nothing,   // the last key
              }));
    const auto reports = headless::waitReports(platform);
    ASSERT_EQ(reports.size(), 12u);
    // Each wait is told as its program starts it: the logo's once its tones are queued, before
    // its key; the turns in between tell nothing.
    EXPECT_LT(reports[0].at, logoKeyMs * ms);
    EXPECT_GE(reports[1].at, logoKeyMs * ms);
    EXPECT_LT(reports[2].at, titleKeyMs * ms);
    EXPECT_GE(reports[3].at, titleKeyMs * ms);
    EXPECT_GE(reports[4].at, (firstEnterMs + 1'000 * (turns - 1)) * ms);
    EXPECT_LT(reports[4].at, tableMs * ms);
    EXPECT_GE(reports[8].at, (tableMs + 500) * ms);
    EXPECT_GE(reports[10].at, (tableMs + 1'100) * ms);
}

}  // namespace
}  // namespace pinwheel::testing
