// What the page asks of the program for the scoreboard: a name the player gives for a game that
// asked for none is held to the game's own rules for names by the scoreboard's own code
// (scoreboard/entry_names.h), so that the page refuses what the scoreboard would, in its words.

#include <emscripten.h>

#include <string>
#include <variant>

#include "entry_names.h"

extern "C" {

// Why the scoreboard would refuse `name` (UTF-8) for an entry, in one line; "" where it takes it.
EMSCRIPTEN_KEEPALIVE const char* pinwheel_page_name_refusal(const char* name) {
    static std::string why;
    const auto typed = pinwheel::scoreboard::nameAsTyped(name);
    const auto* refused = std::get_if<pinwheel::scoreboard::NameRefused>(&typed);
    why = refused != nullptr ? refused->why : std::string();
    return why.c_str();
}
}
