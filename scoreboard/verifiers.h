#pragma once

// The verifying workers: threads that take submissions from the store one at a time, replay each
// in the sandbox, and store the verdict. They take only what the store holds, so a burst waits
// in the store, and a submission whose verifier died (its claim no longer renewed) is taken
// again by another. Each verdict is told on the finish board once it is committed.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "replay_sandbox.h"
#include "store.h"

namespace pinwheel::scoreboard {

// How a claim is kept: renewed while its replay runs, taken again when not renewed for long.
inline constexpr Milliseconds claimStaleAfter = 20'000;
// A submission whose verifiers died this often is refused rather than tried again.
inline constexpr int mostAttempts = 5;

// Where the threads of one server wait for each other: the HTTP layer for a verdict, the
// verifiers for work.
class FinishBoard {
  public:
    // A submission was stored, or one was finished.
    void submitted();
    void finished(std::int64_t id);
    // Waits until `id` is told finished here, or `timeout` passes; answers whether it was.
    bool waitFinished(std::int64_t id, std::chrono::milliseconds timeout);
    // Waits for a submission to be stored, at most `timeout`.
    void waitSubmitted(std::chrono::milliseconds timeout);
    void stop();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::int64_t> finished_;  // the newest, a bounded number
    std::uint64_t submissions_ = 0;
    bool stopped_ = false;
};

class Verifiers {
  public:
    Verifiers(Store& store, const ReplaySandbox& sandbox, FinishBoard& board, int count);
    ~Verifiers();  // stops them, each after the replay it is at
    Verifiers(const Verifiers&) = delete;
    Verifiers& operator=(const Verifiers&) = delete;

  private:
    void work(const std::string& name);
    void verify(const Claim& claim, const std::string& name);

    Store& store_;
    const ReplaySandbox& sandbox_;
    FinishBoard& board_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> threads_;
};

// A name for this process's verifiers that no other process has: its host, its process and a
// random part.
std::string verifierName();

}  // namespace pinwheel::scoreboard
