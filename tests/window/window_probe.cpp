// A program on the real SDL platform for the window test: it shows the default palette as 16 × 16
// swatches in mode 13 and prints every key text it reads as numbers ("key 0 72" for Up), until
// Esc ends it in order.
//
// window_probe --animate SECONDS: instead, a test card of one-pixel lines, a checkerboard and
// text, with a cursor that changes at every key poll, so that the machine presents at every
// refresh, as in a game; after SECONDS (or Esc) it prints the process's CPU time over that run.
// window_probe --still SECONDS: the same with the cursor still, so nothing is presented: what
// the machine's pace and the event polls cost alone.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpu_seconds.h"
#include "machine/machine.h"
#include "machine/program_entry.h"

namespace {

using pinwheel::Machine;

constexpr int swatchColumns = 16;
constexpr int cellWidth = 20;   // 16 cells: the whole width of 320
constexpr int cellHeight = 12;  // 16 rows: 192 of the 200 lines
constexpr int backgroundColour = 7;
// The probe gives up if no Esc comes within this long.
constexpr pinwheel::Nanoseconds longestRun = 100 * pinwheel::nanosecondsPerSecond;
constexpr int timedOutStatus = 3;

// Each swatch sits inside its cell with a one-pixel rim of the background, so the picture's
// edges are never black and its outline can be found on the screen.
void drawSwatches(Machine& machine) {
    machine.fillBox({0, 0}, {319, 199}, backgroundColour);
    for (int entry = 0; entry < 256; ++entry) {
        const int left = cellWidth * (entry % swatchColumns);
        const int top = cellHeight * (entry / swatchColumns);
        machine.fillBox({left + 1, top + 1}, {left + cellWidth - 2, top + cellHeight - 2}, entry);
    }
}

// White one-pixel lines on black, alone and in pairs, across and down, a checkerboard, text.
void drawTestCard(Machine& machine) {
    constexpr int white = 15;
    constexpr int black = 0;
    machine.fillBox({0, 0}, {319, 199}, black);
    for (int step = 0; step < 8; ++step) {
        const int y = 20 + step * (step + 3);
        machine.drawLine({8, y}, {150, y}, white);
        const int x = 170 + step * (step + 3);
        machine.drawLine({x, 8}, {x, 120}, white);
    }
    for (int y = 130; y < 190; ++y) {
        for (int x = (y & 1) + 8; x < 150; x += 2) {
            machine.plotPoint({x, y}, white);
        }
    }
    machine.setTextColour(white);
    machine.setCursor(17, 21);
    machine.printText("Pinwheel 0123456789", pinwheel::LineEnd::Yes);
    machine.setCursor(19, 21);
    machine.printText("The quick brown fox", pinwheel::LineEnd::Yes);
}

enum class Cursor { Flashing, Still };

// Polls keys for `length` of emulated time, changing the cursor at every poll if it flashes;
// false if Esc came.
bool pollWithCursor(Machine& machine, pinwheel::Nanoseconds length, Cursor cursor,
                    int& cursorColour) {
    const pinwheel::Nanoseconds start = machine.emulatedTime();
    while (machine.emulatedTime() - start < length) {
        if (cursor == Cursor::Flashing) {
            cursorColour = (cursorColour + 1) % 256;
            machine.fillBox({300, 180}, {307, 187}, cursorColour);
        }
        if (machine.pollKey() == "\x1b") {
            return false;
        }
    }
    return true;
}

void animate(Machine& machine, double seconds, Cursor cursor) {
    // The window opens at the first present; its making is left out of the figures.
    constexpr pinwheel::Nanoseconds warmUp = pinwheel::nanosecondsPerSecond / 4;
    machine.setScreenMode(13);
    drawTestCard(machine);
    int cursorColour = 0;
    if (!pollWithCursor(machine, warmUp, Cursor::Flashing, cursorColour)) {
        machine.endProgram();
    }
    const double cpuStart = pinwheel::bench::cpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    pollWithCursor(machine,
                   static_cast<pinwheel::Nanoseconds>(
                       seconds * static_cast<double>(pinwheel::nanosecondsPerSecond)),
                   cursor, cursorColour);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = pinwheel::bench::cpuSeconds() - cpuStart;
    std::printf("%s %.2f s: process CPU %.3f s, %.2f %% of one core\n",
                cursor == Cursor::Flashing ? "animated" : "still", wall, cpu, 100.0 * cpu / wall);
    std::fflush(stdout);
    machine.endProgram();
}

void printKey(const std::string& key) {
    const auto first = static_cast<unsigned char>(key[0]);
    const unsigned second = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0u;
    std::printf("key %u %u\n", static_cast<unsigned>(first), second);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    pinwheel::PlatformOptions options;
    options.programName = "pinwheel window probe";
    pinwheel::Platform platform(options);
    Machine machine(platform);
    if (argc == 3 &&
        (std::strcmp(argv[1], "--animate") == 0 || std::strcmp(argv[1], "--still") == 0)) {
        const double seconds = std::atof(argv[2]);
        const Cursor cursor =
            std::strcmp(argv[1], "--animate") == 0 ? Cursor::Flashing : Cursor::Still;
        return pinwheel::runProgram(machine, [&] { animate(machine, seconds, cursor); });
    }
    return pinwheel::runProgram(machine, [&] {
        machine.setScreenMode(13);
        drawSwatches(machine);
        std::printf("ready\n");
        std::fflush(stdout);
        const pinwheel::Nanoseconds start = machine.emulatedTime();
        for (;;) {
            const std::string key = machine.pollKey();
            if (!key.empty()) {
                printKey(key);
                if (key == "\x1b") {
                    machine.endProgram();
                }
            } else if (machine.emulatedTime() - start > longestRun) {
                std::printf("no Esc came\n");
                throw pinwheel::ProgramEnd{timedOutStatus};
            }
        }
    });
}
