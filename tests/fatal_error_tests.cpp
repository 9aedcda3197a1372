/*
 * Checks how a failed machine operation becomes an error and how a program's end is reported. Some
 * tests call the machine directly and catch the FatalError to read its message, operation and
 * place. The others pass their steps to runProgram, which turns the way they end into an exit
 * status, and then look at the screen, the console output, the emulated time and whether the
 * display was released. Keys and window closings are scripted before the run, since they decide
 * how long a report stays up.
 */
#include <array>
#include <string>

#include "machine/program_entry.h"
#include "machine_fixture.h"

namespace pinwheel::testing {
namespace {

constexpr Nanoseconds ms = nanosecondsPerMillisecond;

TEST(ErrorMessages, HaveTheSystemsOwnTexts) {
    // The size has to follow the list: too many entries do not compile, while too few leave pairs
    // with an empty text to be compared.
    const std::array<std::pair<ErrorMessage, std::string_view>, 16> texts = {{
        {ErrorMessage::IllegalFunctionCall, "Illegal function call"},
        {ErrorMessage::Overflow, "Overflow"},
        {ErrorMessage::TypeMismatch, "Type mismatch"},
        {ErrorMessage::OutOfMemory, "Out of memory"},
        {ErrorMessage::FileNotFound, "File not found"},
        {ErrorMessage::PathNotFound, "Path not found"},
        {ErrorMessage::PermissionDenied, "Permission denied"},
        {ErrorMessage::PathFileAccessError, "Path/File access error"},
        {ErrorMessage::FileAlreadyOpen, "File already open"},
        {ErrorMessage::BadFileNameOrNumber, "Bad file name or number"},
        {ErrorMessage::BadFileMode, "Bad file mode"},
        {ErrorMessage::InputPastEndOfFile, "Input past end of file"},
        {ErrorMessage::DiskFull, "Disk full"},
        {ErrorMessage::TooManyFiles, "Too many files"},
        {ErrorMessage::DeviceIoError, "Device I/O error"},
        {ErrorMessage::Break, "*Break*"},
    }};
    for (const auto& [message, text] : texts) {
        EXPECT_EQ(messageText(message), text);
    }
}

class FatalErrorTest : public MachineTest {
  protected:
    // Runs `steps` as a program's main procedure and answers its exit status.
    template <typename Steps>
    int run(Steps steps) {
        // A FatalError thrown by the steps ends up in the returned status, so tests that inspect
        // the error object itself must not go through here.
        return runProgram(machine, steps);
    }
};

TEST_F(FatalErrorTest, CarriesTheOperationAndItsCallersPlace) {
    try {
        machine.setScreenMode(300);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message(), ErrorMessage::IllegalFunctionCall);
        EXPECT_EQ(error.operation(), "setScreenMode");
        // Searching from position 0 only makes this a prefix test; the line number after the colon
        // is left open, so that edits above do not break it.
        EXPECT_EQ(error.placeText().rfind("in setScreenMode at fatal_error_tests.cpp:", 0), 0u)
            << error.placeText();
    }
}

TEST_F(FatalErrorTest, AnOperationCalledByAnotherIsReportedAtTheOuterOne) {
    enterGraphicsMode();
    try {
        // This call has returned by the time the next one fails, so the name expected below shows
        // that printText does not linger as the current operation.
        machine.printText("\a", LineEnd::No);  // the bell sounds through playTone
        machine.playTone(5, 1.0f);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.operation(), "playTone");
    }
}

TEST_F(FatalErrorTest, ReportInModeThirteenPrintsMessagePlaceAndPromptAtThePrintPosition) {
    enterGraphicsMode();
    machine.setTextColour(255);
    machine.setCursor(5, 1);
    // The refused move leaves the print position at row 5, where the report then starts.
    const int status = run([&] { machine.setCursor(26, 1); });
    EXPECT_NE(status, 0);
    EXPECT_TRUE(rowShows(5, 1, "Illegal function call in setCursor", 255));
    // The text up to the colon has 60 characters, so with the line number it fills row 5 and runs
    // into row 6. The prompt's 31 characters fit row 7, and the position stays there.
    EXPECT_EQ(machine.printRow(), 7);  // the message and its place take two rows of 40
    EXPECT_TRUE(rowShows(7, 1, "Hit any key to return to system", 255));
    const std::string_view console = headless::consoleOutput(platform);
    EXPECT_NE(console.find("Illegal function call in setCursor at fatal_error_tests.cpp:"),
              std::string_view::npos);
    EXPECT_TRUE(headless::displayReleased(platform));
}

TEST_F(FatalErrorTest, ReportBeforeModeThirteenGoesToTheTextConsole) {
    // No graphics mode was entered, so the report is looked for in the console's rows, counted
    // from 0.
    const int status = run([&] { machine.playTone(100, -1.0f); });
    EXPECT_NE(status, 0);
    std::array<char, TextConsole::columns> buffer{};
    EXPECT_EQ(machine.console().rowText(0, buffer).rfind("Illegal function call in playTone"), 0u);
    EXPECT_EQ(machine.console().rowText(1, buffer), "Hit any key to return to system");
    const std::string_view console = headless::consoleOutput(platform);
    EXPECT_NE(console.find("Illegal function call in playTone at "), std::string_view::npos);
    EXPECT_NE(console.find("\nHit any key to return to system"), std::string_view::npos);
}

TEST_F(FatalErrorTest, ReportWaitsForAKeyWhereOneCanCome) {
    headless::scriptKey(platform, 3000 * ms, {'x', 0});
    run([&] { machine.setScreenMode(7); });
    // The wait must last until the scripted key at 3,000 ms and end within 10 ms of it.
    EXPECT_GE(machine.emulatedTime(), 3000 * ms);
    EXPECT_LT(machine.emulatedTime(), 3010 * ms);
}

TEST_F(FatalErrorTest, ReportDoesNotWaitWhereNoKeyCanCome) {
    run([&] { machine.setScreenMode(7); });
    EXPECT_LT(machine.emulatedTime(), 100 * ms);
}

TEST_F(FatalErrorTest, ClosingTheWindowDuringTheReportEndsIt) {
    headless::scriptWindowClose(platform, 200 * ms);
    // The late key gives the report something to wait for; without it the report would end at once
    // and the time limit below would prove nothing about the closing.
    headless::scriptKey(platform, 9000 * ms, {'x', 0});
    EXPECT_NE(run([&] { machine.setScreenMode(7); }), 0);
    EXPECT_LT(machine.emulatedTime(), 300 * ms);
}

TEST_F(FatalErrorTest, RunningOutOfMemoryIsReportedAtTheLastOperation) {
    enterGraphicsMode();
    machine.setTextColour(15);
    const int status = run([&] {
        machine.setCursor(10, 1);
        // This exception carries no operation of its own, so the report names setCursor, which had
        // succeeded, and appears at row 10, where that call put the print position.
        throw std::bad_alloc();
    });
    EXPECT_NE(status, 0);
    EXPECT_TRUE(rowShows(10, 1, "Out of memory in setCursor", 15));
    EXPECT_TRUE(headless::displayReleased(platform));
}

TEST_F(FatalErrorTest, OrderlyEndsExitWithStatusZeroAndGiveTheDisplayBack) {
    EXPECT_EQ(run([&] { enterGraphicsMode(); }), 0);
    EXPECT_TRUE(headless::displayReleased(platform));
}

TEST_F(FatalErrorTest, EndProgramAndAClosedWindowTakeTheOrderlyPath) {
    EXPECT_EQ(run([&] { machine.endProgram(); }), 0);
    Platform other;
    Machine second(other);
    headless::scriptWindowClose(other, 50 * ms);
    EXPECT_EQ(runProgram(second,
                         [&] {
                             // The loop has no exit of its own: only the window closing at 50 ms,
                             // met inside pollKey, can end it, and that must count as an orderly
                             // end.
                             for (;;) {
                                 second.pollKey();
                             }
                         }),
              0);
    EXPECT_TRUE(headless::displayReleased(other));
}

}  // namespace
}  // namespace pinwheel::testing
