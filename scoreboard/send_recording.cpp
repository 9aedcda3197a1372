// send-recording: sends a recording to the scoreboard named in the player's settings
// (scoreboard_url) and prints the answer in one line; `pinwheel --send [FILE]` runs it.
//
//   send-recording FILE         that recording
//   send-recording --last DIR   the newest recording in the recordings folder DIR
//
// Exit status 0 when the scoreboard took it (accepted, pending, or sent before), 1 when it did
// not, 2 when nothing could be sent.

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "platform/sdl/recording_folder.h"
#include "platform/sdl/settings_file.h"
#include "send_answer.h"

namespace pinwheel::scoreboard {

namespace {

constexpr int notSentStatus = 2;
constexpr std::size_t largestRecording = 1 << 20;
// With a look every 500 ms, this allows at most about 60 looks.
constexpr auto verdictWait = std::chrono::seconds(30);
constexpr auto look = std::chrono::milliseconds(500);

// Kept in two parts because the HTTP client is made for the origin alone, while the path goes in
// front of each request.
struct Target {
    std::string origin;  // scheme://host[:port]
    std::string path;    // the scoreboard's path on it, without the last slash
};

std::optional<Target> targetOf(const std::string& url) {
    static const std::regex shape("^(https?://[^/?#]+)(/[^?#]*)?$");
    std::smatch match;
    if (!std::regex_match(url, match, shape)) {
        return std::nullopt;
    }
    // Empty when the address has no path. "/board//" becomes "/board" and "/" becomes "", so
    // adding "/api/recordings" never doubles the slash.
    std::string path = match[2];
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return Target{match[1], path};
}

int fail(const std::string& line) {
    std::cerr << "pinwheel: " << line << std::endl;
    return notSentStatus;
}

// Settings, address, file and size are checked in turn before anything is sent, and each failure
// ends with status 2. Then comes one POST, looks at a pending answer, and the line for the final
// one.
int send(const std::string& file) {
    const std::string settingsFile = sdl::settingsPathFromEnvironment();
    const sdl::SettingsRead settings = sdl::readSettings(settingsFile);
    if (settings.settings.scoreboardUrl.empty()) {
        return fail("no scoreboard to send to: set scoreboard_url = https://... in " +
                    settingsFile);
    }
    const std::optional<Target> target = targetOf(settings.settings.scoreboardUrl);
    if (!target) {
        return fail("scoreboard_url = " + settings.settings.scoreboardUrl + " is no address");
    }
    std::ifstream in(file, std::ios::binary);
    std::string recording((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer and leave its flags alone, so this catches a file
    // that could not be opened. An empty file passes.
    if (!in.eof() && !in) {
        return fail(file + " cannot be read");
    }
    if (recording.size() > largestRecording) {
        return fail(file + " is over 1 MiB, more than the scoreboard takes");
    }
    httplib::Client client(target->origin);
    client.set_connection_timeout(std::chrono::seconds(10));
    client.set_read_timeout(std::chrono::seconds(30));
    const auto sent = client.Post((target->path + "/api/recordings").c_str(), recording,
                                  "application/octet-stream");
    // False only when no HTTP response came; an error status such as 500 is still an answer and
    // goes on to sentAnswer.
    if (!sent) {
        return fail("the scoreboard at " + settings.settings.scoreboardUrl +
                    " cannot be reached: " + httplib::to_string(sent.error()));
    }
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // so skips the loop below.
    nlohmann::json body = nlohmann::json::parse(sent->body, nullptr, false);
    int status = sent->status;
    // A pending answer is asked after for a while.
    const auto deadline = std::chrono::steady_clock::now() + verdictWait;
    // The time is tested only between looks, so a slow request can run past the deadline. If it
    // passes without a verdict, the first answer is the one reported.
    while (status == 202 && body.is_object() && body.contains("id") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(look);
        const auto asked =
            client.Get((target->path + "/api/submissions/" + body["id"].dump()).c_str());
        if (asked && asked->status == 200) {
            nlohmann::json state = nlohmann::json::parse(asked->body, nullptr, false);
            // A failed or unreadable look changes nothing and is tried again. Any other state,
            // even a missing one, replaces the body, and status 200 both ends the loop and lets
            // sentAnswer report "accepted".
            if (state.is_object() && state.value("status", "") != "pending") {
                body = std::move(state);
                status = 200;
            }
        }
    }
    const SentAnswer answer = sentAnswer(status, body.is_object() ? body : nlohmann::json::object(),
                                         target->origin + target->path + "/api/submissions/");
    std::cout << file << ": " << answer.line << std::endl;
    return answer.exitStatus;
}

}  // namespace

}  // namespace pinwheel::scoreboard

int main(int argc, char** argv) {
    using namespace pinwheel;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--last") {
        const std::vector<std::filesystem::path> recordings =
            sdl::recordingsOldestFirst(arguments[1]);
        if (recordings.empty()) {
            return scoreboard::fail("no recording in " + arguments[1] + " to send");
        }
        // The list runs from oldest to newest, so its last entry is the newest recording.
        return scoreboard::send(recordings.back().string());
    }
    // A lone "--last" is thus answered with the usage and not taken for a file name.
    if (arguments.size() == 1 && !arguments[0].starts_with("--")) {
        return scoreboard::send(arguments[0]);
    }
    std::cerr << "usage: send-recording FILE | send-recording --last DIR\n";
    return scoreboard::fail("send-recording takes a recording, or --last and its folder");
}
