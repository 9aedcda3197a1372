#include "logo.h"

#include <string>

namespace pinwheel::prelude {

namespace {

// Colours of the default palette of mode 13.
constexpr int darkRed = 4;       // (42, 0, 0)
constexpr int lightYellow = 14;  // (63, 63, 21)
constexpr int white = 15;        // (63, 63, 63)
constexpr int grey40 = 27;       // greys named for their level
constexpr int grey45 = 28;
constexpr int grey50 = 29;
constexpr int grey56 = 30;
constexpr int red = 40;        // (63, 0, 0)
constexpr int orangeRed = 41;  // (63, 16, 0)
constexpr int yellow = 44;     // (63, 63, 0)
constexpr int darkBlue = 104;  // (0, 0, 28); the grid lines take its neighbours 105..109

// The grid: a 100 × 100 box, lines every 20 pixels.
constexpr int gridLeft = 100;
constexpr int gridTop = 40;
constexpr int gridSize = 100;
constexpr int gridSpacing = 20;
constexpr float gridLines = 5;

constexpr Point circleCentre{150, 90};
constexpr float circleRadius = 50;

constexpr int markRow = 18;
constexpr int markColumn = 17;
constexpr std::string_view mark = "ZEB";

constexpr int firstToneHz = 5000;
constexpr float firstToneClockTicks = 2;
constexpr int secondToneHz = 10000;
constexpr float secondToneClockTicks = 10;

// About a second, ended early by a key press (which stays waiting).
void pause(Machine& machine) {
    machine.waitKeyOrTime(1);
}

// A whole number as the decimal digits a number is printed with: a blank, then the digits.
std::string printedNumber(float value) {
    return " " + std::to_string(static_cast<int>(value));
}

// A line drawn by the turtle from the last point, `move` being "r100" or "d100".
void turtleLine(Machine& machine, float colour, std::string_view move) {
    machine.turtleDraw("C" + printedNumber(colour) + std::string(move));
}

// A chevron edge in `colour`: the left cap, down to the tip at (150, 110), up again, the right cap.
void drawInnerChevron(Machine& machine, int colour) {
    const std::string cap = "c" + std::to_string(colour) + "r5";
    machine.plotPoint({120, 60}, colour);
    machine.turtleDraw(cap);
    machine.drawLine({125, 60}, {150, 110}, colour);
    machine.drawLine({150, 110}, {175, 60}, colour);
    machine.plotPoint({175, 60}, colour);
    machine.turtleDraw(cap);
}

}  // namespace

void playOpening(Machine& machine) {
    machine.setScreenMode(13);
    machine.loadPalette("palette.pal");
    machine.clearScreen();
    // Entering mode 13 again clears the surface and brings back the default palette, which the
    // logo is drawn in.
    machine.setScreenMode(0);
    machine.setScreenMode(13);
    machine.setTextColour(white);
}

void drawGrid(Machine& machine) {
    machine.drawBox({gridLeft, gridTop}, {gridLeft + gridSize, gridTop + gridSize}, darkBlue);
    for (float i = 1; i <= gridLines; ++i) {
        const float colour = darkBlue + i;
        machine.plotPoint({gridLeft, gridSpacing * i + gridTop - gridSpacing}, colour);
        turtleLine(machine, colour, "r100");
        // A white point where the column line starts, which that line then covers.
        machine.plotPoint({gridSpacing * i + gridLeft, gridTop});
        turtleLine(machine, colour, "d100");
        pause(machine);
    }
    pause(machine);
}

void drawFilledCircle(Machine& machine) {
    machine.drawCircle(circleCentre, circleRadius, yellow);
    // Only the circle bounds the fill, so it paints over the grid lines inside.
    machine.floodFill(circleCentre, lightYellow, yellow);
    pause(machine);
}

void drawEmblem(Machine& machine) {
    machine.plotPoint({120, 60}, orangeRed);
    machine.drawLine({120, 60}, {150, 120}, orangeRed);
    machine.drawLine({150, 120}, {180, 60}, orangeRed);
    pause(machine);
    drawInnerChevron(machine, orangeRed);
    pause(machine);
    machine.floodFill({150, 115}, darkRed, orangeRed);
    drawInnerChevron(machine, red);
    pause(machine);
}

void printMark(Machine& machine) {
    machine.setCursor(markRow, markColumn);
    machine.setTextColour(grey40);
    machine.printText(std::string(mark.substr(0, 1)) + " ", LineEnd::No);
    machine.setTextColour(grey45);
    machine.printText(std::string(mark.substr(1, 1)) + " ", LineEnd::No);
    machine.setTextColour(grey50);
    machine.printText(mark.substr(2, 1), LineEnd::Yes);
    pause(machine);
}

void drawSparkle(Machine& machine) {
    machine.drawLine({180, 40}, {180, 80}, grey45);
    machine.drawLine({170, 60}, {190, 60}, grey40);
    machine.drawLine({175, 55}, {185, 65}, grey50);
    machine.drawLine({185, 55}, {175, 65}, grey56);
}

void soundTonesAndWaitForKey(Machine& machine) {
    machine.playTone(firstToneHz, firstToneClockTicks);
    // Returns as the first tone ends; the second sounds on while the program waits for a key.
    machine.playTone(secondToneHz, secondToneClockTicks);
    while (machine.pollKey().empty()) {
    }
}

}  // namespace pinwheel::prelude
