#pragma once

// The scoreboard's HTTP layer, on cpp-httplib: it parses, limits and answers, and leaves the rest
// to the store and the verifiers. JSON throughout (docs/scoreboard.md):
//
//   POST /api/recordings[?name=NAME]   a recording: 201 verified, 202 pending, 409 sent before,
//                                      413 over 1 MiB, 422 refused, 429 over the rate
//   GET  /api/submissions/ID           pending, accepted (with the entry) or refused (with why)
//   GET  /api/scores?limit=N           the all-time table in rank order
//   GET  /api/scores?daily=YYYY-MM-DD  a day's table
//   GET  /api/recordings/ID            an accepted entry's recording, as sent
//   GET  /...                          the page's files, where a folder of them is given

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "store.h"
#include "verifiers.h"

namespace pinwheel::scoreboard {

inline constexpr std::size_t largestRecording = 1 << 20;  // 1 MiB

struct ApiSettings {
    int submissionsPerMinute = 60;                 // from one address; 0: no limit
    std::optional<std::string> pageFolder;         // served at /
    std::chrono::milliseconds verdictWait{2'000};  // before a submission is answered pending
};

class HttpApi {
  public:
    HttpApi(Store& store, FinishBoard& board, ApiSettings settings);
    ~HttpApi();
    HttpApi(const HttpApi&) = delete;
    HttpApi& operator=(const HttpApi&) = delete;

    // Binds the address (port 0: any free one); the port bound, or none when it cannot (said
    // on stderr).
    std::optional<int> bind(const std::string& host, int port);
    // Serves until stop() is called (from another thread or a signal's watcher).
    void serve();
    void stop();

  private:
    struct Routes;
    std::unique_ptr<Routes> routes_;
};

}  // namespace pinwheel::scoreboard
