#pragma once

// The functions of the platform's JavaScript half (web_platform.js, web_pause.js) that the web
// platform calls. Times are milliseconds of the platform's clock, which stands while the machine
// is paused (pinwheel_web_now_ms).

#include <cstdint>

extern "C" {

// Mounts the folder kept in the browser's storage and restores the kept files into the data
// folder; returns once the storage has been read (the program sleeps meanwhile).
void pinwheel_web_mount_storage();
// Hands the browser its turn for `milliseconds` (0: only as long as the browser needs), or
// until a key arrives when `onInput` is set.
void pinwheel_web_sleep(double milliseconds, int onInput);
// A key press reached the program's queue at `atMs`: wakes a sleep that waits for one.
void pinwheel_web_input_arrived(double atMs, int character, int scanCode);
// Wakes a sleep that waits for input: the run was ended from the page.
void pinwheel_web_wake();
// How long the oldest pause that has ended and was not yet taken lasted, in milliseconds of
// real time, taken; -1 for none.
double pinwheel_web_take_pause_end();
// A sleep ended `milliseconds` later than asked, at `atMs` of the platform's clock (the browser
// was busy elsewhere).
void pinwheel_web_stalled(double atMs, double milliseconds);
// Shows the frame of `width` × `height` RGBA pixels on the canvas, of which only the area at
// (`x`, `y`), `areaWidth` × `areaHeight`, differs from the frame shown before.
void pinwheel_web_show(const std::uint8_t* pixels, int width, int height, int x, int y,
                       int areaWidth, int areaHeight, double atMs);
// The platform's clock starts (at 0), and the page's pause follows it; and when the program
// has ended, stops.
void pinwheel_web_started();
void pinwheel_web_stopped();
// The platform's clock.
double pinwheel_web_now_ms();
// Whether the machine is paused; the Pause key (pauses, or goes on); a key that goes on, or
// nothing when the machine runs: answers whether it was paused (the key is then not the
// program's; the pause of the page's question goes on only at its answer); and the end of any
// pause, the question's too.
int pinwheel_web_paused();
void pinwheel_web_pause_key();
int pinwheel_web_go_on();
void pinwheel_web_end_pause();
void pinwheel_web_tone(double startMs, double endMs, double hz);
void pinwheel_web_silence(double fromMs);
void pinwheel_web_toggle_full_screen();
double pinwheel_web_time_of_day_ms();
// One line of console text, UTF-8.
void pinwheel_web_console(const char* text);
// The program gave the display back: its sound stops and its files are kept.
void pinwheel_web_release();
// What the program waits for now (a ProgramWait), and whether that program is the embedded one
// (the logo program) rather than the page's own.
void pinwheel_web_waits(int wait, int embedded);
// Row `row` (1..25) of the text on the graphics screen now reads `text` (UTF-8, 40 characters),
// printed by the embedded program (the logo program) or by the page's own.
void pinwheel_web_text(int row, const char* text, int embedded);
// Whether the key going down belongs to the page, not the program: a KeyOwner.
int pinwheel_web_key_is_the_pages();
}

namespace pinwheel::web {

enum class KeyOwner {
    Program = 0,    // the program's, or the pause's
    PageField = 1,  // typed into one of the page's fields (after a pause it ends)
    Question = 2,   // the page asks a question, which takes every key while the machine stands
};

}  // namespace pinwheel::web
