#pragma once

// The names of the tables' entries, held to the game's own rules. A name the game asked for
// comes from the high-score file the replay wrote, as the game stored it: code page 437 bytes.
// A name sent with a submission, for a game that asked for none, is taken as the game would have
// stored it had it been typed into its name entry: characters the entry types (code page 437,
// not the control keys it acts on), at most a line's 255, one text item of the line (plain, or
// in double quotes; a comma outside them is a second item, which the game refuses), with the
// double quotes and character 26 left out as the game leaves them out. Names are kept and shown
// as UTF-8, each byte as the character code page 437 shows for it.

#include <string>
#include <string_view>
#include <variant>

namespace pinwheel::scoreboard {

// The longest line the game's entry takes.
inline constexpr std::size_t longestName = 255;

struct NameRefused {
    std::string why;  // one line
};

// `given` (UTF-8) as the game would store it, in UTF-8; or why it could not have been typed.
std::variant<std::string, NameRefused> nameAsTyped(std::string_view given);

// A stored name's bytes in UTF-8.
std::string nameText(std::string_view cp437);

}  // namespace pinwheel::scoreboard
