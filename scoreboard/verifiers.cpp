/*
 * Worker threads claim submissions from the store, replay them in the sandbox and write back
 * verdicts, while a board lets threads of this process wake each other. The store decides who
 * works on what; the board only shortens waits, since idle workers also poll. Stopping needs both
 * flags: the workers' own ends their loops, the board's cuts short their waits.
 */
#include "verifiers.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "store_error.h"
#include "store_queries.h"

namespace pinwheel::scoreboard {

namespace {

// How long an idle verifier waits before it looks in the store again (work may come from
// another server of the same store).
constexpr auto idleLook = std::chrono::milliseconds(250);
// After the store failed, before trying again.
constexpr auto storeRetry = std::chrono::seconds(1);
constexpr std::size_t finishedRemembered = 4096;

}  // namespace

void FinishBoard::submitted() {
    {
        std::lock_guard lock(mutex_);
        ++submissions_;
    }
    changed_.notify_all();
}

void FinishBoard::finished(std::int64_t id) {
    {
        std::lock_guard lock(mutex_);
        finished_.insert(id);
        // The set is ordered by id, so the smallest number goes first, whenever it was told: a
        // 4097th id pushes out the lowest one held.
        while (finished_.size() > finishedRemembered) {
            finished_.erase(finished_.begin());
        }
    }
    changed_.notify_all();
}

bool FinishBoard::waitFinished(std::int64_t id, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so an id finished earlier answers at once. stop()
    // ends the wait too, hence the second look, still under the lock.
    return changed_.wait_for(lock, timeout, [&] { return stopped_ || finished_.contains(id); }) &&
           finished_.contains(id);
}

void FinishBoard::waitSubmitted(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Only a count that changes from here on ends the wait early; a submission announced before
    // this call is not noticed.
    const std::uint64_t seen = submissions_;
    changed_.wait_for(lock, timeout, [&] { return stopped_ || submissions_ != seen; });
}

void FinishBoard::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

Verifiers::Verifiers(Store& store, const ReplaySandbox& sandbox, FinishBoard& board, int count)
    : store_(store), sandbox_(sandbox), board_(board) {
    const std::string process = verifierName();
    for (int index = 0; index < count; ++index) {
        threads_.emplace_back([this, name = process + "/" + std::to_string(index)] { work(name); });
    }
}

Verifiers::~Verifiers() {
    // Set before the board is stopped, so that a worker woken from its wait finds its loop
    // condition false. The joins keep the members alive until the last thread has left them.
    stopping_ = true;
    board_.stop();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void Verifiers::work(const std::string& name) {
    while (!stopping_) {
        std::optional<Claim> claim;
        try {
            const Milliseconds now = nowMilliseconds();
            claim = store_.claim(name, now, now - claimStaleAfter);
        } catch (const StoreError& error) {
            std::fprintf(stderr, "scoreboard: %s\n", error.what());
            std::this_thread::sleep_for(storeRetry);
            continue;
        }
        if (!claim) {
            board_.waitSubmitted(idleLook);
            continue;
        }
        verify(*claim, name);
    }
}

void Verifiers::verify(const Claim& claim, const std::string& name) {
    Verdict verdict;
    // A claim with 5 attempts is still replayed; one with 6 gets an error verdict without a
    // replay, which ends the retries.
    if (claim.attempts > mostAttempts) {
        verdict.error = "the recording could not be verified (its verifiers stopped " +
                        std::to_string(mostAttempts) + " times)";
    } else {
        const ReplayRun run = sandbox_.replay(claim.recording, [&] {
            try {
                store_.renewClaim(claim.id, name, nowMilliseconds());
            } catch (const StoreError& error) {
                std::fprintf(stderr, "scoreboard: %s\n", error.what());
            }
        });
        if (run.end == ReplayRun::End::NotRun) {
            // The server's own trouble: the claim lapses and the submission is tried again.
            std::fprintf(stderr, "scoreboard: submission %lld could not be replayed here\n",
                         static_cast<long long>(claim.id));
            std::this_thread::sleep_for(storeRetry);
            return;
        }
        verdict = judgeReplay(run, claim.givenName, claim.receivedAt);
    }
    try {
        // Waiters are told only after the store accepted the verdict; on false or an error this
        // thread tells them nothing.
        if (store_.finish(claim.id, name, verdict, nowMilliseconds())) {
            board_.finished(claim.id);
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "scoreboard: %s\n", error.what());
    }
}

std::string verifierName() {
    // The call is offered one byte less than the array holds, so the last stays zero and ends the
    // name.
    std::array<char, 256> host{};
    ::gethostname(host.data(), host.size() - 1);
    std::array<unsigned char, 8> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        random.fill(0);
    }
    std::string name = std::string(host.data()) + ":" + std::to_string(::getpid()) + ":";
    constexpr std::string_view hex = "0123456789abcdef";
    for (const unsigned char byte : random) {
        name += hex[byte >> 4];
        name += hex[byte & 15];
    }
    return name;
}

}  // namespace pinwheel::scoreboard
