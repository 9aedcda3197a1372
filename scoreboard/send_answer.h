#pragma once

// What `pinwheel --send` says of the scoreboard's answer, in one line.

#include <nlohmann/json.hpp>
#include <string>

namespace pinwheel::scoreboard {

struct SentAnswer {
    std::string line;
    int exitStatus = 0;  // 0: taken (accepted, pending, or sent before); 1: not taken
};

// The answer of status `status` with `body`; `submissions` is where a pending one is asked after
// ("http://host/api/submissions/").
SentAnswer sentAnswer(int status, const nlohmann::json& body, const std::string& submissions);

}  // namespace pinwheel::scoreboard
