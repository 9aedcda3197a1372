#pragma once

// What the server itself looks at in a recording before it stores it: only whether the body can
// be one at all (the replay judges the rest), and what tells one game from another.

#include <optional>
#include <string>
#include <string_view>

namespace pinwheel::scoreboard {

// Why the body is no recording (empty, not this game's text format), in one line; none when it
// may be one.
std::optional<std::string> bodyProblem(std::string_view body);

// The SHA-256 of the recording, in hexadecimal, with its run line left out: that line only says
// when the run started, as the sender's machine put it, so a game sent again with another run
// line is the same game.
std::string gameDigest(std::string_view body);

}  // namespace pinwheel::scoreboard
