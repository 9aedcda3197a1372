/*
 * Turns HTTP requests into calls on the store, and what the store gives back into JSON or a
 * recording's bytes. The constructor of Routes registers the handlers, which run on the server's
 * pool threads and so share the store, the board and the rate limit. A submission passes the rate
 * limit, the name check and the body check before it is stored; its thread then waits on the board
 * for a verdict and reads the store for it. A bind must succeed before serving starts, as serving
 * uses the socket the bind made.
 */
#include "http_api.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <ctime>

#include "api_answers.h"
#include "entry_names.h"
#include "platform/daily_game.h"
#include "rate_limit.h"
#include "recording_check.h"
#include "store_error.h"
#include "store_queries.h"

namespace pinwheel::scoreboard {

namespace {

using Json = nlohmann::json;

// Each connection holds a thread while it is open, and a submission holds it while it waits for
// its verdict: enough for many senders at once.
constexpr std::size_t httpThreads = 128;
// A connection is closed after this many requests, which gives its thread back to the pool.
constexpr std::size_t keepAliveRequests = 100;
constexpr int defaultListLength = 100;
// getScores takes at most four digits, so a limit over 9999 here needs a change there too.
constexpr int longestList = 1'000;
constexpr const char* jsonType = "application/json; charset=utf-8";
// The ids the paths take: up to 18 digits, within a 64-bit integer.
constexpr const char* idPattern = "([0-9]{1,18})";

void answer(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Cache-Control", "no-store");
    // Text that is not valid UTF-8 is written with replacement characters; by default dump() would
    // throw on it.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), jsonType);
}

void refuse(httplib::Response& response, int status, const std::string& error) {
    answer(response, status, Json{{"error", error}});
}

// Only for routes built with idPattern, whose one group is matches[1]. Eighteen digits stay below
// the 64-bit limit of about 9.2e18, so stoll cannot overflow.
std::int64_t idIn(const httplib::Request& request) {
    return std::stoll(request.matches[1].str());
}

// The library listens with a backlog of 5 connections: a burst of clients connecting at once
// would find their connections dropped and tried again seconds later. Listening again on the
// bound socket gives it a queue the size of the system's.
class Server : public httplib::Server {
  public:
    // The socket is a protected member of the library's server, hence the subclass. Call it after
    // a bind, as there is no socket before.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

// The handlers capture `this`, so the object must stay where it was made; HttpApi holds it by
// pointer.
struct HttpApi::Routes {
    Store& store;
    FinishBoard& board;
    ApiSettings settings;
    RateLimit rateLimit;
    Server server;

    // The parameter `settings` has been moved from by the time the rate limit is made, so that
    // reads the member instead. This needs `settings` declared before `rateLimit`, since members
    // are initialised in the order of declaration.
    Routes(Store& store, FinishBoard& board, ApiSettings settings)
        : store(store),
          board(board),
          settings(std::move(settings)),
          rateLimit(this->settings.submissionsPerMinute) {
        // The library owns the pool this returns and deletes it, hence the bare new.
        server.new_task_queue = [] { return new httplib::ThreadPool(httpThreads); };
        server.set_payload_max_length(largestRecording);
        server.set_keep_alive_max_count(keepAliveRequests);
        server.Post("/api/recordings",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        postRecording(request, response);
                    });
        server.Get(std::string("/api/submissions/") + idPattern,
                   [this](const httplib::Request& request, httplib::Response& response) {
                       getSubmission(request, response);
                   });
        server.Get("/api/scores",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       getScores(request, response);
                   });
        server.Get(std::string("/api/recordings/") + idPattern,
                   [this](const httplib::Request& request, httplib::Response& response) {
                       getRecording(request, response);
                   });
        if (this->settings.pageFolder) {
            server.set_mount_point("/", *this->settings.pageFolder);
            // The page's files the library has no type for: the browser installs the page as an
            // app from its manifest, and the packed data is bytes.
            server.set_file_extension_and_mimetype_mapping("webmanifest",
                                                           "application/manifest+json");
            server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
        }
        // The library calls this for the handlers' own refusals too. Those already have a body,
        // and the test for an empty one keeps their text.
        server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
            if (response.body.empty()) {
                refuse(response, response.status, errorText(request, response.status));
            }
        });
        // Whatever a handler throws, such as a StoreError, ends here. The details go to stderr
        // only, and the client gets a general sentence.
        server.set_exception_handler(
            [](const httplib::Request&, httplib::Response& response, std::exception_ptr thrown) {
                try {
                    std::rethrow_exception(thrown);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "scoreboard: %s\n", error.what());
                }
                refuse(response, 503, "the scoreboard's store cannot answer now; try again later");
            });
    }

    static std::string errorText(const httplib::Request& request, int status) {
        switch (status) {
            case 404:
                return "there is nothing at this address";
            // One status has two causes. A 20,000-byte recording sent as a form is stopped by the
            // library's form limit though it is far below 1 MiB, so the declared length decides
            // which sentence is true.
            case 413:
                // The library takes at most 8 KiB of a body sent as a form.
                if (request.get_header_value("Content-Type") ==
                        "application/x-www-form-urlencoded" &&
                    request.get_header_value<uint64_t>("Content-Length") <= largestRecording) {
                    return "a recording is sent as application/octet-stream, not as a form";
                }
                return "the recording is over 1 MiB";
            case 400:
                return "the request cannot be read";
            default:
                return "the request was not answered (status " + std::to_string(status) + ")";
        }
    }

    void postRecording(const httplib::Request& request, httplib::Response& response) {
        // Counted before the name and body are checked, so a submission refused for either still
        // uses up one of the minute's places. One turned away here is not counted.
        if (const auto wait = rateLimit.take(request.remote_addr, RateLimit::Clock::now())) {
            response.set_header("Retry-After", std::to_string(wait->count()));
            refuse(response, 429,
                   "too many submissions from this address: " +
                       std::to_string(settings.submissionsPerMinute) + " a minute");
            return;
        }
        // Stays empty when the request has no name parameter. An empty `name=` is a name given,
        // and goes through nameAsTyped like the others.
        std::optional<std::string> givenName;
        if (request.has_param("name")) {
            auto name = nameAsTyped(request.get_param_value("name"));
            if (const auto* refused = std::get_if<NameRefused>(&name)) {
                refuse(response, 422, refused->why);
                return;
            }
            givenName = std::get<std::string>(std::move(name));
        }
        if (const std::optional<std::string> problem = bodyProblem(request.body)) {
            refuse(response, 422, *problem);
            return;
        }
        // The store decides by the digest whether a game was sent before. Leaving that to the
        // insert, with no look-up here first, settles two senders of one game at the same moment.
        const auto submitted = store.submit({request.body, gameDigest(request.body), givenName,
                                             request.remote_addr, nowMilliseconds()});
        if (const auto* earlier = std::get_if<AlreadySent>(&submitted)) {
            answer(response, 409,
                   Json{{"error", "this game was sent before"}, {"id", earlier->id}});
            return;
        }
        const std::int64_t id = std::get<Submitted>(submitted).id;
        // Called once the store has the row, so that whoever the board tells can find it there.
        board.submitted();
        response.set_header("Location", "/api/submissions/" + std::to_string(id));
        const auto deadline = std::chrono::steady_clock::now() + settings.verdictWait;
        // Told by this server's own verifiers at once; a verifier elsewhere is looked for.
        constexpr auto look = std::chrono::milliseconds(250);
        // With a wait of 2000 ms and no word from the board, the store is read about every 250 ms.
        // `left` is taken before the wait, so the pass that finds the time used up still reads the
        // store once more before giving up. A wait of 0 gives one look and then the 202.
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            board.waitFinished(id, std::max(std::chrono::milliseconds(0), std::min(left, look)));
            const std::optional<SubmissionState> state = store.submission(id);
            if (state && (state->status == Status::Accepted || state->status == Status::Refused)) {
                answer(response, state->status == Status::Accepted ? 201 : 422,
                       submissionAnswer(*state));
                return;
            }
            if (left <= std::chrono::milliseconds(0)) {
                break;
            }
        }
        // Not a failure: the submission stays stored, and the Location header set above says where
        // to ask for its verdict.
        answer(response, 202, Json{{"id", id}, {"status", "pending"}});
    }

    void getSubmission(const httplib::Request& request, httplib::Response& response) {
        const std::optional<SubmissionState> state = store.submission(idIn(request));
        if (!state) {
            refuse(response, 404, "there is no such submission");
            return;
        }
        // A refused game is also a 200 here, since the question about it was answered;
        // postRecording gives 422 for the same state.
        answer(response, 200, submissionAnswer(*state));
    }

    void getScores(const httplib::Request& request, httplib::Response& response) {
        int limit = defaultListLength;
        if (request.has_param("limit")) {
            const std::string text = request.get_param_value("limit");
            const bool digits = !text.empty() && text.size() <= 4 &&
                                text.find_first_not_of("0123456789") == std::string::npos;
            // The length test keeps stoi within range. Text that is empty, too long or not all
            // digits becomes 0, which the range test refuses along with "0" and "5000"; "0100" is
            // taken as 100.
            limit = digits ? std::stoi(text) : 0;
            if (limit < 1 || limit > longestList) {
                refuse(response, 400, "limit is a number from 1 to " + std::to_string(longestList));
                return;
            }
        }
        std::optional<std::string> day;
        if (request.has_param("daily")) {
            day = request.get_param_value("daily");
            // parseDay only checks the day; the store is given the text as it was sent.
            if (!daily::parseDay(*day)) {
                refuse(response, 400, "daily is a day, YYYY-MM-DD");
                return;
            }
        }
        // Made as an array from the start, so a table without entries is sent as [] and not as
        // null.
        Json entries = Json::array();
        for (const Entry& entry : store.scores(day, limit)) {
            entries.push_back(entryAnswer(entry));
        }
        answer(response, 200, entries);
    }

    void getRecording(const httplib::Request& request, httplib::Response& response) {
        const std::int64_t id = idIn(request);
        const std::optional<std::string> recording = store.acceptedRecording(id);
        if (!recording) {
            refuse(response, 404, "there is no accepted entry of that id");
            return;
        }
        // The file name holds only fixed text and a number, so nothing in it needs quoting.
        response.set_header("Content-Disposition",
                            "attachment; filename=\"pinwheel-" + std::to_string(id) + ".rec\"");
        // The headers are set here and not through answer(), which would send JSON marked
        // no-store.
        response.set_header("X-Content-Type-Options", "nosniff");
        // An accepted recording never changes: a cache may keep it for good.
        response.set_header("Cache-Control", "public, max-age=31536000, immutable");
        response.set_content(*recording, "text/plain; charset=us-ascii");
    }
};

HttpApi::HttpApi(Store& store, FinishBoard& board, ApiSettings settings)
    : routes_(std::make_unique<Routes>(store, board, std::move(settings))) {}

// Defined here because the unique_ptr can delete Routes only where the type is complete.
HttpApi::~HttpApi() = default;

std::optional<int> HttpApi::bind(const std::string& host, int port) {
    // The library returns a port number for any free port but only true or false for a given one.
    // Both are brought to one form, the port or -1, so a single test covers them: 8080 when
    // already taken gives -1, then none.
    const int bound = port == 0 ? routes_->server.bind_to_any_port(host)
                                : (routes_->server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "scoreboard: cannot listen on %s port %d\n", host.c_str(), port);
        return std::nullopt;
    }
    routes_->server.widenBacklog();
    return bound;
}

void HttpApi::serve() {
    routes_->server.listen_after_bind();
}

void HttpApi::stop() {
    routes_->server.stop();
}

}  // namespace pinwheel::scoreboard
