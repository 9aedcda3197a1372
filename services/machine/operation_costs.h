#pragma once

// What every service operation costs on the emulated machine.
//
// The game counts its turns in passes of its player loop, calibrated against passes of a loop that
// reads the clock text, so the feel of the game rests on what those two kinds of pass cost. Bare
// C++ would make both a fraction of a microsecond. The services therefore run at the pace of a
// fixed machine: a PC of the early 1990s running the programs through an interpreter. Each call
// costs its interpreter dispatch plus the work it touches; the clock text costs a DOS time call
// and a number-to-text conversion. These figures are the only place the pace is set.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/platform.h"

namespace pinwheel {

enum class Operation {
    SetScreenMode,
    SetPaletteWriteIndex,
    WritePaletteComponent,
    LoadPicture,
    CaptureBlock,
    PutBlock,
    PlotPoint,
    DrawLine,
    DrawBox,
    FillBox,
    DrawCircle,
    FloodFill,
    TurtleDraw,
    ClearScreen,
    SetTextColour,
    SetCursor,
    PrintText,
    PrintFormatted,
    CharText,
    ReadLine,
    PollKey,
    ClockText,
    SeedRandom,
    NextRandom,
    PlayTone,
    WaitKeyOrTime,
    OpenTextFile,
    ReadNumber,
    ReadString,
    WriteRecord,
    CloseTextFile,
    LoadPalette,
    RunChildProgram,
};

inline constexpr std::size_t operationCount =
    static_cast<std::size_t>(Operation::RunChildProgram) + 1;

struct OperationCost {
    std::string_view name;
    Nanoseconds perCall;  // dispatch, argument handling and the fixed part of the work
    Nanoseconds perUnit;  // per pixel, byte or character the call touches
};

// Units: a pixel for drawing, puts and captures; a byte for files; a character for text.
inline constexpr std::array<OperationCost, operationCount> operationCosts = {{
    {"setScreenMode", 2'000'000, 0},  // a BIOS mode switch clears video memory
    {"setPaletteWriteIndex", 6'000, 0},
    {"writePaletteComponent", 6'000, 0},
    {"loadPicture", 1'500'000, 100},  // open, read and close a file; per byte copied
    {"captureBlock", 40'000, 100},
    {"putBlock", 40'000, 100},
    {"plotPoint", 30'000, 0},
    {"drawLine", 30'000, 250},
    {"drawBox", 40'000, 250},
    {"fillBox", 40'000, 100},
    {"drawCircle", 40'000, 500},
    {"floodFill", 60'000, 150},
    {"turtleDraw", 30'000, 250},  // plus one line per move, charged as drawLine pixels
    {"clearScreen", 100'000, 20},
    {"setTextColour", 8'000, 0},
    {"setCursor", 10'000, 0},
    {"printText", 15'000, 25'000},       // per character: the BIOS writes one glyph cell
    {"printFormatted", 60'000, 25'000},  // the template walk and number conversion
    {"charText", 6'000, 0},
    {"readLine", 50'000, 25'000},
    {"pollKey", 25'000, 0},    // a keyboard BIOS call and a new string
    {"clockText", 50'000, 0},  // a DOS time call and three number conversions
    {"seedRandom", 20'000, 0},
    {"nextRandom", 28'000, 0},
    {"playTone", 40'000, 0},
    {"waitKeyOrTime", 30'000, 0},
    {"openTextFile", 3'000'000, 0},  // a directory search on a hard disk
    {"readNumber", 60'000, 200},
    {"readString", 50'000, 200},
    {"writeRecord", 80'000, 200},
    {"closeTextFile", 2'000'000, 0},
    {"loadPalette", 100'000, 0},         // plus the file operations it calls
    {"runChildProgram", 50'000'000, 0},  // loading a program; its own run takes real time
}};

constexpr const OperationCost& costOf(Operation operation) {
    return operationCosts[static_cast<std::size_t>(operation)];
}

}  // namespace pinwheel
