#pragma once

// The machine: one object that owns all service state (the surface and palette, the display mode,
// the last point and pen colour, the print position and text colour, the key buffer, the random
// state, the tone queue, the open channels) and whose operations are the system's services.
//
// Every operation charges its cost on the emulated machine's clock (operation_costs.h), so both
// programs run at the same pace on any host. A failing operation throws FatalError.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files/text_files.h"
#include "machine/fatal_error.h"
#include "machine/input_tape.h"
#include "machine/numbers.h"
#include "machine/operation_costs.h"
#include "platform/platform.h"
#include "screen/flood_fill.h"
#include "screen/surface.h"
#include "text/text_console.h"
#include "text/text_on_screen.h"

namespace pinwheel {

enum class PutAction { OR = 0, AND = 1, INVERT = 2, COPY = 3, XOR = 4 };
enum class LineEnd { No, Yes };
enum class QuestionMark { No, Yes };
enum class ItemKind { Number, Text };

// An item printed through a template or written as a record: a number or a text.
class Item {
  public:
    template <typename Number>
    requires std::integral<Number> || std::floating_point<Number> Item(Number number)
        : value_(static_cast<double>(number)) {}
    Item(std::string_view text) : value_(text) {}
    Item(const char* text) : value_(std::string_view(text)) {}
    Item(const std::string& text) : value_(std::string_view(text)) {}

    bool isNumber() const { return std::holds_alternative<double>(value_); }
    double number() const { return std::get<double>(value_); }
    std::string_view text() const { return std::get<std::string_view>(value_); }

  private:
    std::variant<double, std::string_view> value_;
};

// One item wanted from a typed line: its kind goes in, its value comes out.
struct LineItem {
    ItemKind kind = ItemKind::Text;
    float number = 0.0f;
    std::string text;
};

class Machine {
  public:
    // A machine for the program `program` (the name its part of a run's recording goes under).
    explicit Machine(Platform& platform, std::string_view program = "program");
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Display surface and palette.
    void setScreenMode(int mode, Caller caller = Caller::current());
    void setPaletteWriteIndex(int entry, Caller caller = Caller::current());
    void writePaletteComponent(int value, Caller caller = Caller::current());

    // Image blocks and picture files. A block is named by its array and the word it starts at.
    void loadPicture(std::string_view fileName, std::span<std::uint16_t> array,
                     std::size_t startWord, Caller caller = Caller::current());
    void captureBlock(Point corner1, Point corner2, std::span<std::uint16_t> array,
                      std::size_t startWord, Caller caller = Caller::current());
    void putBlock(Point topLeft, std::span<const std::uint16_t> array, std::size_t startWord,
                  PutAction action, Caller caller = Caller::current());

    // Lines, boxes, circles, fills and turtle drawing. A colour left out is the current colour.
    void plotPoint(Point point, std::optional<Colour> colour = {},
                   Caller caller = Caller::current());
    void drawLine(Point from, Point to, std::optional<Colour> colour = {},
                  Caller caller = Caller::current());
    void drawBox(Point corner1, Point corner2, std::optional<Colour> colour = {},
                 Caller caller = Caller::current());
    void fillBox(Point corner1, Point corner2, std::optional<Colour> colour = {},
                 Caller caller = Caller::current());
    void drawCircle(Point centre, float radius, std::optional<Colour> colour = {},
                    Caller caller = Caller::current());
    void floodFill(Point start, Colour fill, Colour border, Caller caller = Caller::current());
    void turtleDraw(std::string_view commands, Caller caller = Caller::current());

    // Text on the graphics screen (on the text console before mode 13).
    void clearScreen(Caller caller = Caller::current());
    void setTextColour(int colour, Caller caller = Caller::current());
    void setCursor(int row, int column, Caller caller = Caller::current());
    void printText(std::string_view text, LineEnd lineEnd, Caller caller = Caller::current());
    void printFormatted(std::string_view formatTemplate, std::initializer_list<Item> items,
                        LineEnd lineEnd, Caller caller = Caller::current());
    std::string charText(int code, Caller caller = Caller::current());
    void readLine(std::string_view prompt, QuestionMark questionMark, LineEnd lineEnd,
                  std::span<LineItem> items, Caller caller = Caller::current());

    // Keyboard, clock, random numbers and tones.
    std::string pollKey(Caller caller = Caller::current());
    std::string clockText(Caller caller = Caller::current());
    void seedRandom(double seed, Caller caller = Caller::current());
    float nextRandom(Caller caller = Caller::current());
    void playTone(int frequencyHz, float clockTicks, Caller caller = Caller::current());
    void waitKeyOrTime(std::int32_t seconds, Caller caller = Caller::current());

    // Text record files.
    void openTextFile(std::string_view fileName, int channel, FileMode mode,
                      Caller caller = Caller::current());
    float readNumber(int channel, Caller caller = Caller::current());
    std::string readString(int channel, Caller caller = Caller::current());
    void writeRecord(int channel, std::initializer_list<Item> items,
                     Caller caller = Caller::current());
    void closeTextFile(int channel, Caller caller = Caller::current());

    // Palette files.
    void loadPalette(std::string_view fileName, Caller caller = Caller::current());

    // Child programs: runs the program `name` and waits for it to end; its status is ignored.
    // A program that is not there is said so in one line of text, and the caller goes on.
    void runChildProgram(std::string_view name, Caller caller = Caller::current());

    // Program end: Esc in a turn, the end of a program's steps. Throws ProgramEnd.
    [[noreturn]] void endProgram();

    // A failure that did not come from an operation's own checks (the host ran out of memory),
    // placed at the operation called last.
    FatalError failureInLastOperation(ErrorMessage message) const {
        return FatalError(message, costOf(currentOperation_).name, currentCaller_);
    }

    // The fatal error report: the message and place, "Hit any key to return to system", a key.
    void reportFatalError(const FatalError& error);
    // A value of the program's that a replay of its run must find again (the game's final
    // score), written into the run's recording, or compared with it in a replay.
    void noteCheck(std::string_view name, std::int64_t value) {
        goLiveIfRecordingEndsHere();
        tape_.check(name, value);
    }

    // The error the report was given, once there has been one.
    const std::optional<FatalError>& reportedError() const { return reportedError_; }
    // Whether the program was ended from outside: its window closed (in a replay, where the
    // recorded run's was), or a watched replay stopped.
    bool endedFromOutside() const { return endedFromOutside_; }
    // Files closed (kept, or abandoned after a fatal error), display given back; the exit status.
    enum class EndKind { Orderly, Fatal };
    int finish(EndKind kind);

    // What tests, benches and the runner look at.
    int screenMode() const { return surface_.mode == DisplayMode::Graphics ? 13 : 0; }
    std::uint8_t pixel(int x, int y) const { return surface_.pixels[x + surfaceWidth * y]; }
    const Surface& surface() const { return surface_; }
    const TextConsole& console() const { return console_; }
    const TextOnScreen& textOnScreen() const { return textOnScreen_; }
    Point lastPoint() const { return {lastX_, lastY_}; }
    int printRow() const { return printRow_; }
    int printColumn() const { return printColumn_; }
    int textColour() const { return textColour_; }
    std::uint32_t randomState() const { return randomState_; }
    Nanoseconds emulatedTime() const { return emulatedTime_; }
    std::uint64_t callCount(Operation operation) const {
        return callCounts_[static_cast<std::size_t>(operation)];
    }
    Platform& platform() { return platform_; }

  private:
    // Each public operation opens one scope: it counts the call, charges its cost and names the
    // place a failure is reported at (the outermost operation, for one that calls others).
    class OperationScope {
      public:
        OperationScope(Machine& machine, Operation operation, const Caller& caller);
        ~OperationScope();
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;

      private:
        Machine& machine_;
    };

    [[noreturn]] void fail(ErrorMessage message);
    void requireGraphicsMode();

    // What the program waits for, told to the platform when it changes: a second poll in a row
    // that finds no key is a key wait, and any other operation ends it.
    void tellWait(ProgramWait wait) {
        if (wait != toldWait_) {
            toldWait_ = wait;
            platform_.programWaits(wait);
        }
    }

    // Machine pace (pace.cpp).
    void charge(Nanoseconds cost) {
        emulatedTime_ += cost;
        if (emulatedTime_ >= nextSync_) {
            synchronise();
        }
    }
    void chargeUnits(Operation operation, std::int64_t units) {
        charge(costOf(operation).perUnit * units);
    }
    void synchronise();
    // With the emulated clock `lag` behind the host's: a stall of the host is taken up, a lag
    // grown too long is made up at once (the emulated clock moves up to the host's).
    void keepUpWithHost(Nanoseconds lag);
    // The host's clock as the emulated one is compared with it: the platform's, less the stalls
    // taken up; and a moment of the emulated clock as a deadline on the platform's.
    Nanoseconds hostTime() { return platform_.now() - hostOffset_; }
    Nanoseconds hostDeadline(Nanoseconds emulated) const {
        const bool beyond =
            hostOffset_ > 0 && emulated > std::numeric_limits<Nanoseconds>::max() - hostOffset_;
        return beyond ? std::numeric_limits<Nanoseconds>::max() : emulated + hostOffset_;
    }
    // Sleeps off the emulated clock's lead over the host's, waking for a key.
    void sleepOffLead();
    bool runsOnToPresent(Nanoseconds platformNow) const;
    Nanoseconds comparisonMoment();
    // Lets the emulated clock reach `deadline`, sleeping meanwhile; with WakeOn::DeadlineOrInput
    // it returns at the first key that goes down. Answers whether a key ended it.
    bool idleUntil(Nanoseconds deadline, WakeOn wake);
    bool idleInRealTime(Nanoseconds deadline, WakeOn wake);
    void takeUpStallInWait(Nanoseconds wakeAt);
    bool idleAtOnce(Nanoseconds deadline, WakeOn wake);
    // A new input point of the run's recording; a replay at once that has come to the end of
    // the recording goes on live from there.
    void enterInputPoint();
    void goLiveIfRecordingEndsHere();
    void goLive();
    ChildStart runLiveChild(std::string_view name);
    ChildStart replayChildProgram(std::string_view name);
    // The time since the machine's start, as the run's recording counts it.
    Nanoseconds sinceStart() const { return emulatedTime_ - startTime_; }
    // Waits for the next key that goes down (keys already waiting do not count).
    void waitForKeyPress();
    // The same, but where no key can ever come (no window, no terminal) the program ends.
    void waitForKeyPressOrEnd();
    // Moves waiting input into the key buffer, a key's moment being `moment` (a replay: the
    // recording's input at this point); answers the moment of the first key that went down.
    std::optional<Nanoseconds> pumpEvents(Nanoseconds moment);
    std::optional<Nanoseconds> pumpLiveEvents(Nanoseconds moment);
    std::optional<Nanoseconds> pumpReplayedEvents(Nanoseconds moment);
    // While a replay runs, only the window's close comes from outside, and Esc, which stops a
    // replay that is watched.
    void takeLiveEventsWhileReplaying();
    // Whether this machine shows, sounds and sleeps (not while a replay runs at once).
    bool inRealTime() const { return !tape_.replayingAtOnce(); }
    bool presentIfDue(Nanoseconds realTime);
    Nanoseconds nextPresentDue(Nanoseconds realTime) const;
    Nanoseconds nextReplayedInput() const;
    // The program ends where its window was closed, at `moment` (live, or in the recording
    // replayed); a replay in real time waits for that moment first.
    [[noreturn]] void endAtClose(Nanoseconds moment);
    void present();
    Nanoseconds timeOfDay() const;

    // Single pixels and spans, clipped to the screen. Writers of whole blocks and glyph cells
    // store into the surface directly; every writer sets surface_.changed.
    // Answers whether the pixel lies on the screen (and so was set).
    bool setPixel(int x, int y, std::uint8_t colour) {
        if (x < 0 || x >= surfaceWidth || y < 0 || y >= surfaceHeight) {
            return false;
        }
        surface_.pixels[x + surfaceWidth * y] = colour;
        surface_.changed = true;
        return true;
    }
    // Sets the pixels x1..x2 (either order) of row y that lie on the screen; answers how many.
    int fillSpan(int y, int x1, int x2, std::uint8_t colour);
    std::uint8_t currentColour(const std::optional<Colour>& colour) const {
        return colour ? colour->index() : static_cast<std::uint8_t>(textColour_);
    }

    // Drawing internals (drawing.cpp).
    // Draws the line clipped to the screen and answers how many pixels it set.
    std::int64_t lineWithoutCharge(int x1, int y1, int x2, int y2, std::uint8_t colour);

    // Tone internals (tones.cpp): the sounding tone stops now and the queue empties; and the
    // same only where a tone still sounds or waits, as at a program's end.
    void silenceTones();
    void cutOffSoundingTone();

    // Text internals (text.cpp).
    void printCharacter(std::uint8_t code);
    // The bell of code 7 and of the line entry: a short tone.
    void ringBell();
    // Text on the console before mode 13: drawn there, and echoed to the terminal.
    void writeToConsole(std::string_view text);
    void endLine();
    // Tells the platform the rows of text that changed since it was last told, with the frame
    // that shows them.
    void tellTextOnScreen();
    // The editing of one typed line (line_entry.cpp).
    class LineEditor;

    Platform& platform_;

    Surface surface_;
    TextOnScreen textOnScreen_;
    TextConsole console_;
    std::array<std::uint8_t, TextConsole::pixelWidth * TextConsole::pixelHeight> consolePixels_{};

    int lastX_ = 0;
    int lastY_ = 0;
    std::uint8_t penColour_ = 15;
    // The flood fill's queue, allocated once so that a fill allocates nothing.
    std::vector<PendingSpan> pendingSpans_ = std::vector<PendingSpan>(pendingSpanCapacity);

    int printRow_ = 1;
    int printColumn_ = 1;
    int textColour_ = 15;

    KeyBuffer& keys_;  // the platform's, shared with the program that started this one
    std::uint32_t randomState_ = 5 * 65'536;
    Nanoseconds lastToneEnd_ = 0;  // when the last queued tone stops sounding

    TextChannels channels_;

    Nanoseconds emulatedTime_ = 0;
    Nanoseconds startTime_ = 0;  // the emulated clock at the machine's start
    InputTape tape_;
    Nanoseconds nextSync_ = 0;
    Nanoseconds hostOffset_ = 0;  // the host's stalls taken up, which never passed for the machine
    Nanoseconds lastLag_ = 0;     // how far the emulated clock was behind at the last comparison
    Nanoseconds lastPresent_ = 0;
    Nanoseconds keyPressedAt_ = -1;  // the key whose answer is being shown; -1 for none
    Nanoseconds refreshInterval_ = 0;

    std::array<std::uint64_t, operationCount> callCounts_{};
    int operationDepth_ = 0;
    Operation currentOperation_ = Operation::SetScreenMode;
    Caller currentCaller_;
    bool reportingFatalError_ = false;
    ProgramWait toldWait_ = ProgramWait::Nothing;
    bool lastPollFoundNoKey_ = false;
    std::optional<FatalError> reportedError_;
    bool endedFromOutside_ = false;
};

}  // namespace pinwheel
