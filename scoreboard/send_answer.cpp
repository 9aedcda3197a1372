/*
 * Turns an HTTP status and a JSON body into one printable line and an exit status. The body's own
 * "status" text is looked at before a bare 409, and whatever matches no case ends at the last
 * return with exit status 1.
 */
#include "send_answer.h"

namespace pinwheel::scoreboard {

namespace {

// The test for the key comes first because operator[] on a const object must not be given a
// missing one.
std::string idOf(const nlohmann::json& body) {
    return body.contains("id") && body["id"].is_number() ? body["id"].dump() : "?";
}

std::string errorOf(const nlohmann::json& body) {
    return body.contains("error") && body["error"].is_string() ? body["error"].get<std::string>()
                                                               : "no reason given";
}

}  // namespace

SentAnswer sentAnswer(int status, const nlohmann::json& body, const std::string& submissions) {
    // value() throws on anything but an object, so the caller must pass one, even if empty.
    const std::string state = body.value("status", "");
    if ((status == 200 || status == 201) && state == "accepted") {
        std::string line = "accepted: rank " + body["rank"].dump() + " of all time";
        if (body.contains("daily") && body["daily"].is_string()) {
            line += ", " + body["dailyRank"].dump() + " of the daily game of " +
                    body["daily"].get<std::string>();
        }
        // dump() leaves the name in quotes with control characters escaped, so it cannot break the
        // line.
        line += ", " + body["score"].dump() + " points at level " + body["level"].dump() + ", as " +
                body["name"].dump() + " (submission " + idOf(body) + ")";
        return {line, 0};
    }
    if (state == "pending") {
        return {"pending: not verified yet; its answer will be at " + submissions + idOf(body), 0};
    }
    if (state == "refused") {
        return {"refused: " + errorOf(body), 1};
    }
    if (status == 409) {
        return {"sent before, as submission " + idOf(body), 0};
    }
    return {"not taken (" + std::to_string(status) + "): " + errorOf(body), 1};
}

}  // namespace pinwheel::scoreboard
