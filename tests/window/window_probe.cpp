// A program on the real SDL platform for the window test: it shows the default palette as 16 × 16
// swatches in mode 13 and prints every key text it reads as numbers ("key 0 72" for Up), until
// Esc ends it in order.

#include <cstdio>
#include <string>

#include "machine.h"
#include "program_entry.h"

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

void printKey(const std::string& key) {
    const auto first = static_cast<unsigned char>(key[0]);
    const unsigned second = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0u;
    std::printf("key %u %u\n", static_cast<unsigned>(first), second);
    std::fflush(stdout);
}

}  // namespace

int main() {
    pinwheel::PlatformOptions options;
    options.programName = "pinwheel window probe";
    pinwheel::Platform platform(options);
    Machine machine(platform);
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
