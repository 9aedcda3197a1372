// scoreboard-load: many clients against a scoreboard server on loopback, for the load test and
// the benches. Every loop is bounded in time and count, and stops by itself.
//
//   scoreboard-load load --seconds S --clients N   N clients send distinct recordings for S
//                                                  seconds; then every submission must end as
//                                                  its recording deserves, none lost
//   scoreboard-load kill --clients N               a burst of N clients; the server is killed
//                                                  with SIGKILL in the middle and started again;
//                                                  every submission answered 201 or 202 before
//                                                  the kill must be there and reach its end
//   scoreboard-load bench --seconds S --clients N --pool P
//                                                  as load, from P recordings made first, so
//                                                  that only the server works while it is timed
//   scoreboard-load verify --games N [--idle MS]   N replays in the sandbox, timed (games that
//                                                  stand idle MS first, to be longer)
//
// with --scoreboard PATH --headless PATH --data DIR [--workers W] [--store STORE] (else
// SCOREBOARD_TEST_DB, else SQLite in a scratch folder). It prints its figures; exit status 0
// when every check held.

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "recording_maker.h"
#include "replay_sandbox.h"
#include "server_process.h"

namespace pinwheel::testing {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// One limit shared by a whole checkEnds call; it does not start afresh for each submission.
constexpr auto settleLimit = std::chrono::minutes(5);
// Caps the runner processes while the load's clients make their own recordings. The pool and the
// kill's preparation use twice as many threads, since no client is sending yet.
constexpr int makersAtOnce = 4;
// The kill's games stand idle for minutes of their own time first, so their replays take long
// enough for the burst to outrun the verifier.
constexpr int slowGameIdleMs = 150'000;

// The defaults stand for whatever the command line leaves out. The store stays empty until main
// fills it in, and a pool of 0 in bench mode is replaced there too.
struct Options {
    std::string mode;
    std::string scoreboard;
    std::string headless;
    // Handed to the recording maker, the server and the sandbox alike, so that a recording is
    // replayed with the data it was made from.
    std::string data;
    std::string store;
    int clients = 50;
    int seconds = 60;
    int workers = 4;
    int games = 200;
    int pool = 0;    // recordings made before the load; 0: each client makes its own as it goes
    int idleMs = 0;  // verify: each game stands idle so long first, its turns running out
};

// What a recording deserves, and what became of it.
struct Sent {
    // Stays -1 when no answer came or the answer carried no id; checkEnds counts such a submission
    // as a fault without asking the server.
    std::int64_t id = -1;
    bool deservesEntry = true;
    // Compared with the server's score only where an entry is deserved; a refusal is judged by its
    // status alone.
    std::int64_t score = 0;
    // The HTTP status, or 0 where the request itself failed, which no real answer can have.
    int answeredStatus = 0;
    double answerSeconds = 0;
};

// A counting semaphore: at most `count` threads are between acquire and release at once, and the
// others sleep. A thread that acquires must release, or its place is gone for good.
class Semaphore {
  public:
    explicit Semaphore(int count) : count_(count) {}
    void acquire() {
        std::unique_lock lock(mutex_);
        // The condition is tested under the lock before sleeping and after each waking, so neither
        // a spurious wake nor a release that came before the wait leads to a wrong count.
        free_.wait(lock, [&] { return count_ > 0; });
        --count_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        // Notified once the lock is given up, so the woken thread does not run straight into a
        // mutex still held. One place was freed, so one waiter is enough.
        free_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable free_;
    int count_;
};

// A recording for client `client`'s `index`-th submission: a whole game to its table, one in
// eight with its score check raised and one in eight ended by Esc, which deserve a refusal.
struct Planned {
    // The bytes to post, already altered where the recording is meant to be refused.
    std::string bytes;
    bool deservesEntry = true;
    std::int64_t score = 0;
};

// The seed decides everything: the game's keys, its clock and which of the three kinds it is.
// Client 0 at index 0 has seed 7 and kind 7, a plain game; index 2 gives seed 9, kind 1, ended by
// Esc; index 3 gives seed 10, kind 2, with its check raised. Clients' seeds lie 1,000,003 apart,
// so they do not meet while an index stays below that.
Planned plannedRecording(const RecordingMaker& maker, int client, int index, int idleMs = 0) {
    RecordingPlan plan;
    plan.idleMs = idleMs;
    plan.seed =
        static_cast<std::uint64_t>(client) * 1'000'003 + static_cast<std::uint64_t>(index) + 7;
    plan.typedName = "C" + std::to_string(client) + "N" + std::to_string(index);
    const int kind = static_cast<int>(plan.seed % 8);
    plan.pressEscape = kind == 1;
    const MadeRecording made = maker.make(plan);
    // The game itself is sound here and only its stated score is altered, so the refusal has to
    // come from comparing the check with the replay.
    if (kind == 2) {
        return {withScoreCheckRaised(made.bytes), false, made.score};
    }
    // A plain game deserves an entry because the runner reported it over. One left by Esc is
    // expected to report gameOver false, and so to deserve a refusal.
    return {made.bytes, made.gameOver, made.score};
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Each client thread makes a client of its own here. The time limits keep a dead or hanging server
// from blocking a thread for good: the request then fails, and post reports status 0.
httplib::Client clientOf(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(60));
    client.set_connection_timeout(std::chrono::seconds(5));
    return client;
}

// Posts one recording; 0 where no answer came.
Sent post(httplib::Client& client, const Planned& planned) {
    Sent sent;
    sent.deservesEntry = planned.deservesEntry;
    sent.score = planned.score;
    // Only the request is timed; making the recording and reading the answer's JSON are left out.
    const auto started = Clock::now();
    const auto result = client.Post("/api/recordings", planned.bytes, "application/octet-stream");
    sent.answerSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!result) {
        return sent;
    }
    sent.answeredStatus = result->status;
    // Parsing with exceptions off turns a body that is not JSON into a discarded value, which is
    // no object. The id then stays -1 and the fault surfaces in checkEnds rather than as an
    // exception in a client thread.
    const Json body = Json::parse(result->body, nullptr, false);
    if (body.is_object() && body.contains("id")) {
        sent.id = body["id"];
    }
    return sent;
}

// Waits for every submission's end and checks it against what it deserves; answers the number
// of faults, each said on stderr.
int checkEnds(int port, const std::vector<Sent>& sent) {
    httplib::Client client = clientOf(port);
    const auto deadline = Clock::now() + settleLimit;
    int faults = 0;
    for (const Sent& one : sent) {
        if (one.id < 0) {
            std::cerr << "a submission answered " << one.answeredStatus << " without an id\n";
            ++faults;
            continue;
        }
        Json state;
        // Polls until the submission leaves "pending" or the shared deadline passes. No answer, or
        // one that is not a JSON object, is asked for again; an object without a status ends the
        // wait at once and counts as "lost" below. Once the deadline is past, each remaining
        // submission still gets one look, so those already finished are judged properly.
        for (;;) {
            const auto result = client.Get(("/api/submissions/" + std::to_string(one.id)).c_str());
            state = result ? Json::parse(result->body, nullptr, false) : Json();
            if ((state.is_object() && state.value("status", "") != "pending") ||
                Clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::string status = state.is_object() ? state.value("status", "lost") : "lost";
        // An entry must be accepted with exactly the score the runner reported; a missing score
        // compares as null and fails. A submission still pending at the deadline fails on either
        // side, since it is neither accepted nor refused.
        const bool asDeserved = one.deservesEntry
                                    ? status == "accepted" && state["score"] == one.score
                                    : status == "refused";
        if (!asDeserved) {
            std::cerr << "submission " << one.id << " ended " << state.dump() << ", deserving "
                      << (one.deservesEntry ? "an entry of " + std::to_string(one.score)
                                            : std::string("a refusal"))
                      << '\n';
            ++faults;
        }
    }
    return faults;
}

// Takes seconds and prints milliseconds, with the number of samples in brackets.
void printLatencies(const char* what, const std::vector<double>& seconds) {
    std::printf("%s: p50 %.1f ms, p99 %.1f ms (%zu)\n", what, percentile(seconds, 0.5) * 1e3,
                percentile(seconds, 0.99) * 1e3, seconds.size());
}

// Runs in three stages: the pool is made, if one is asked for; the clients send until the deadline
// or until the pool is spent; then every submission is followed to its end. The server has to stay
// up through the last stage, so it is stopped only after checkEnds.
int runLoad(const Options& options, const std::string& scratch) {
    const RecordingMaker maker(options.headless, options.data);
    ServerProcess server(options.scoreboard, options.store,
                         {"--workers", std::to_string(options.workers), "--rate", "0", "--data",
                          options.data, "--runner", options.headless},
                         scratch + "/server.err");
    Semaphore makers(makersAtOnce);
    std::mutex mutex;
    std::vector<Sent> sent;
    // Sized once and never grown, so the maker threads can write to their own slots without a
    // lock.
    std::vector<Planned> pool(static_cast<std::size_t>(options.pool));
    {
        std::atomic<std::size_t> next = 0;
        std::vector<std::thread> poolMakers;
        for (int index = 0; index < makersAtOnce * 2; ++index) {
            poolMakers.emplace_back([&] {
                // The shared counter hands each slot to one thread. With an empty pool the first
                // number is already out of range and the threads end at once.
                for (std::size_t at = next++; at < pool.size(); at = next++) {
                    // The slot number takes the client's place from 10,000 upward, with index 0,
                    // so each slot gets its own seed and name.
                    pool[at] = plannedRecording(maker, 10'000 + static_cast<int>(at), 0);
                }
            });
        }
        for (std::thread& thread : poolMakers) {
            thread.join();
        }
    }
    std::atomic<std::size_t> nextFromPool = 0;
    std::atomic<int> unanswered = 0;
    // The clock starts after the pool is made, so that work stays out of the figures.
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(options.seconds);
    std::vector<std::thread> clients;
    clients.reserve(static_cast<std::size_t>(options.clients));
    for (int client = 0; client < options.clients; ++client) {
        clients.emplace_back([&, client] {
            httplib::Client connection = clientOf(server.port());
            for (int index = 0; Clock::now() < deadline; ++index) {
                Planned planned;
                if (pool.empty()) {
                    // Without a pool, making and sending alternate in each client, and the
                    // semaphore keeps the number of runners fixed however many clients there are.
                    makers.acquire();
                    planned = plannedRecording(maker, client, index);
                    makers.release();
                } else if (const std::size_t at = nextFromPool++; at < pool.size()) {
                    planned = pool[at];
                } else {
                    break;  // the pool is spent
                }
                // Making a recording takes time, and waiting for a place among the makers more, so
                // the deadline may have passed since the loop's own test.
                if (Clock::now() >= deadline) {
                    break;
                }
                // Posted before the lock is taken; held during the request, the lock would let
                // only one client send at a time.
                const Sent one = post(connection, planned);
                std::lock_guard lock(mutex);
                if (one.answeredStatus == 0) {
                    ++unanswered;
                }
                sent.push_back(one);
            }
        });
    }
    for (std::thread& thread : clients) {
        thread.join();
    }
    // Measured up to the last client's end, so answers that arrive after the deadline are counted
    // together with the time they took.
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::map<int, int> statuses;
    std::vector<double> answers;
    for (const Sent& one : sent) {
        ++statuses[one.answeredStatus];
        answers.push_back(one.answerSeconds);
    }
    std::printf("%zu submissions from %d clients in %.1f s: %.1f a second\n", sent.size(),
                options.clients, elapsed, static_cast<double>(sent.size()) / elapsed);
    for (const auto& [status, count] : statuses) {
        std::printf("  answered %d: %d\n", status, count);
    }
    printLatencies("answer", answers);
    const auto settleStart = Clock::now();
    // Submissions that got no answer count against the run, besides whatever checkEnds finds.
    const int faults = checkEnds(server.port(), sent) + unanswered;
    std::printf("all ended %.1f s after the load; faults: %d\n",
                std::chrono::duration<double>(Clock::now() - settleStart).count(), faults);
    // A server that ends badly fails the run even when every submission came out right.
    if (server.stop() != 0) {
        std::cerr << "the server did not end in order\n";
        return 1;
    }
    return faults == 0 ? 0 : 1;
}

// Gathers the 201 and 202 answers from a burst, kills the server once enough have come, starts
// another on the same store and asks it for each of them. What was never answered is not checked,
// since nothing was promised about it.
int runKill(const Options& options, const std::string& scratch) {
    const RecordingMaker maker(options.headless, options.data);
    constexpr int perClient = 6;
    // A third of the burst: 50 clients send up to 300 recordings, and the kill comes once 100 have
    // been taken, with plenty still on their way.
    const int killAfterAnswers = options.clients * perClient / 3;
    // Every recording made before the burst, so the burst is only sending.
    std::vector<std::vector<Planned>> planned(static_cast<std::size_t>(options.clients));
    {
        std::vector<std::thread> makers;
        for (int maker_index = 0; maker_index < makersAtOnce * 2; ++maker_index) {
            makers.emplace_back([&, maker_index] {
                // The clients are dealt out in strides of eight, thread 0 taking 0, 8, 16 and so
                // on. Each client's list is filled by one thread alone, in order, and needs no
                // lock.
                for (int client = maker_index; client < options.clients;
                     client += makersAtOnce * 2) {
                    for (int index = 0; index < perClient; ++index) {
                        planned[static_cast<std::size_t>(client)].push_back(
                            plannedRecording(maker, client + 1'000, index, slowGameIdleMs));
                    }
                }
            });
        }
        for (std::thread& thread : makers) {
            thread.join();
        }
    }
    const std::vector<std::string> arguments = {"--workers", std::to_string(options.workers),
                                                "--rate",    "0",
                                                "--data",    options.data,
                                                "--runner",  options.headless};
    auto server = std::make_unique<ServerProcess>(options.scoreboard, options.store, arguments,
                                                  scratch + "/server.err");
    // Copied so that the client threads never touch `server`, which is killed and replaced by this
    // thread.
    const int port = server->port();
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<Sent> beforeKill;
    bool killed = false;
    std::vector<std::thread> clients;
    for (int client = 0; client < options.clients; ++client) {
        clients.emplace_back([&, client] {
            httplib::Client connection = clientOf(port);
            for (const Planned& one : planned[static_cast<std::size_t>(client)]) {
                const Sent sent = post(connection, one);
                std::lock_guard lock(mutex);
                // An answer that came was given before the kill, whenever it is read here.
                if (sent.answeredStatus == 201 || sent.answeredStatus == 202) {
                    beforeKill.push_back(sent);
                    answered.notify_all();
                }
                // Tested only after the answer was recorded above, so one read late still counts.
                // The lock covers both steps, so `killed` cannot change between them.
                if (killed || sent.answeredStatus == 0) {
                    return;  // the server is gone: what was not answered may or may not be there
                }
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        // The time limit keeps a slow or failing server from holding the run up; the kill then
        // comes anyway, and the count tested at the end turns too few answers into a failure.
        answered.wait_for(lock, std::chrono::seconds(120),
                          [&] { return static_cast<int>(beforeKill.size()) >= killAfterAnswers; });
        killed = true;
        // Killed with the lock held: a client whose answer comes in meanwhile waits, records it,
        // then sees `killed` and sends nothing more.
        server->killHard();
    }
    for (std::thread& thread : clients) {
        thread.join();
    }
    // The clients are joined, so the list is read without the lock from here on.
    const std::size_t accepted201 =
        std::count_if(beforeKill.begin(), beforeKill.end(),
                      [](const Sent& s) { return s.answeredStatus == 201; });
    std::printf("killed after %zu answers (%zu of them 201, %zu 202)\n", beforeKill.size(),
                accepted201, beforeKill.size() - accepted201);
    // The same store and arguments as before, so what this server knows of the earlier submissions
    // can only come from what the first one had stored.
    server = std::make_unique<ServerProcess>(options.scoreboard, options.store, arguments,
                                             scratch + "/server.err");
    // The new server is asked for its own port; the one copied above belonged to the killed
    // process.
    const int faults = checkEnds(server->port(), beforeKill);
    std::printf("after the restart, faults: %d\n", faults);
    return faults == 0 && static_cast<int>(beforeKill.size()) >= killAfterAnswers &&
                   server->stop() == 0
               ? 0
               : 1;
}

// Needs no server: the recordings are all made first, then replayed one after another in the
// sandbox, so that neither the making nor a second replay disturbs the timing. The first failed
// replay ends the run.
int runVerify(const Options& options, const std::string& scratch) {
    const RecordingMaker maker(options.headless, options.data);
    std::vector<std::string> recordings;
    for (int game = 0; game < options.games; ++game) {
        RecordingPlan plan;
        plan.seed = static_cast<std::uint64_t>(game) + 5'000;
        plan.typedName = "BENCH";
        plan.idleMs = options.idleMs;
        recordings.push_back(maker.make(plan).bytes);
    }
    const scoreboard::ReplaySandbox sandbox({options.headless, options.data, scratch, {}});
    std::vector<double> wall;
    std::vector<double> processor;
    double gameSeconds = 0;
    for (const std::string& recording : recordings) {
        const scoreboard::ReplayRun run = sandbox.replay(recording, [] {});
        if (run.end != scoreboard::ReplayRun::End::Exited || run.exitStatus != 0) {
            std::cerr << "a replay failed: " << run.errors << '\n';
            return 1;
        }
        // Divided by a thousand because printLatencies expects seconds.
        wall.push_back(static_cast<double>(run.runTime) / 1e3);
        processor.push_back(run.processorSeconds);
        gameSeconds += Json::parse(run.report)["virtualMilliseconds"].get<double>() / 1e3;
    }
    double processorTotal = 0;
    for (const double seconds : processor) {
        processorTotal += seconds;
    }
    printLatencies("verification, wall clock", wall);
    printLatencies("verification, processor", processor);
    // The rate comes from processor time, not wall clock: a mean of 0.5 s for each game would give
    // 7,200 games per core-hour.
    std::printf("games of %.0f s on average; %.0f games verified per core-hour\n",
                gameSeconds / static_cast<double>(recordings.size()),
                3600.0 / (processorTotal / static_cast<double>(recordings.size())));
    return 0;
}

// Reads the mode, then options as pairs of name and value. Unknown names throw, as does std::stoi
// on a value that is no number, and main turns either into exit status 2. The mode itself is
// checked in main.
Options parse(int argc, char** argv) {
    Options options;
    if (argc < 2) {
        throw std::runtime_error("load, kill or verify?");
    }
    options.mode = argv[1];
    for (int index = 2; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        const std::string value = argv[index + 1];
        if (option == "--scoreboard") {
            options.scoreboard = value;
        } else if (option == "--headless") {
            options.headless = value;
        } else if (option == "--data") {
            options.data = value;
        } else if (option == "--store") {
            options.store = value;
        } else if (option == "--clients") {
            options.clients = std::stoi(value);
        } else if (option == "--seconds") {
            options.seconds = std::stoi(value);
        } else if (option == "--workers") {
            options.workers = std::stoi(value);
        } else if (option == "--idle") {
            options.idleMs = std::stoi(value);
        } else if (option == "--pool") {
            options.pool = std::stoi(value);
        } else if (option == "--games") {
            options.games = std::stoi(value);
        } else {
            throw std::runtime_error("unknown option " + option);
        }
    }
    return options;
}

}  // namespace
}  // namespace pinwheel::testing

int main(int argc, char** argv) {
    using namespace pinwheel::testing;
    try {
        Options options = parse(argc, argv);
        std::string pattern = (std::filesystem::temp_directory_path() / "pinwheel-load-XXXXXX");
        // mkdtemp writes the folder's real name over the X's, so from here on `pattern` is the
        // scratch folder's path.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        if (options.store.empty()) {
            options.store = storeUnderTest(pattern);
        }
        int status = 2;
        // A bench without a pool would time the recording makers along with the server, so it gets
        // 4,000 recordings unless the command line names another number.
        if (options.mode == "bench" && options.pool == 0) {
            options.pool = 4'000;
        }
        if (options.mode == "load" || options.mode == "bench") {
            status = runLoad(options, pattern);
        } else if (options.mode == "kill") {
            status = runKill(options, pattern);
        } else if (options.mode == "verify") {
            status = runVerify(options, pattern);
        } else {
            throw std::runtime_error("load, kill or verify?");
        }
        // The scratch folder goes only after a clean run. The error code keeps a failed removal
        // from turning a passed run into an exception.
        if (status == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
        } else {
            std::cerr << "the server's log is kept in " << pattern << '\n';
        }
        return status;
    } catch (const std::exception& error) {
        // Status 2 means the run could not be carried out, as against 1 for a check that failed.
        std::cerr << "scoreboard-load: " << error.what() << '\n';
        return 2;
    }
}
