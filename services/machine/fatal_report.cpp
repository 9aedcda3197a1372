// The fatal error report and the end of a program: files closed, display given back.

#include <string>

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr std::string_view returnPrompt = "Hit any key to return to system";
constexpr int consoleErrorColour = 12;

}  // namespace

void Machine::reportFatalError(const FatalError& error) {
    if (reportingFatalError_) {
        return;  // a failure inside the report itself is not reported again
    }
    reportingFatalError_ = true;
    reportedError_ = error;
    std::string text(messageText(error.message()));
    text += ' ';
    text += error.placeText();
    try {
        printText(text, LineEnd::Yes);
        printText(returnPrompt, LineEnd::No);
        if (surface_.mode == DisplayMode::Graphics) {
            // Also where the terminal's user sees it, as the picture goes with the window.
            platform_.writeConsole(text + "\n", consoleErrorColour);
        }
        present();
        if (platform_.canReadKeys()) {
            keys_.clear();
            tellWait(ProgramWait::Key);
            waitForKeyPress();
            // The key that answers the report is the report's: it is not left for the program
            // this one goes back to (the game, after its logo program), which would take it as
            // its own (an Esc ending its first turn). Keys typed after it stay.
            KeyPress answer;
            keys_.pop(answer);
        }
    } catch (const FatalError&) {
        // Nothing more can be shown; the program ends all the same.
    } catch (const ProgramEnd&) {
        // The window was closed while the report waited for its key.
    }
}

int Machine::finish(EndKind kind) {
    int status = kind == EndKind::Orderly ? 0 : 1;
    try {
        channels_.closeAll(kind == EndKind::Orderly ? OpenFiles::Keep : OpenFiles::Abandon);
    } catch (const FatalError& error) {
        reportFatalError(error);
        status = 1;
    }
    if (surface_.changed && surface_.mode == DisplayMode::Graphics) {
        present();  // the last picture is shown (and recorded) as the program leaves it
    }
    // A tone still sounding stops with its program: played on, it would sound over the next
    // program and hold that one's own tones back behind it, where they would be lost.
    cutOffSoundingTone();
    tape_.end(status, sinceStart());
    platform_.releaseDisplay();
    return status;
}

}  // namespace pinwheel
