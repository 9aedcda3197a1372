// The store's rules, for the store that run_with_store.sh names (SQLite, or a private
// PostgreSQL cluster): a game is stored once; verifiers claim the oldest waiting submission, each
// claim goes to one verifier even when many claim at once, a claim left unrenewed is taken again
// and its first verifier's verdict is then turned away; verdicts place entries in the all-time
// and the day's tables by score, the earlier first on a tie; recordings come back byte for byte;
// opening the store again keeps what it holds.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "open_store.h"
#include "store_error.h"

namespace pinwheel::scoreboard {
namespace {

// The process id keeps test runs at the same time apart, while every call within one process names
// the same file, as the reopening test needs. A variable that is set but empty counts as unset.
std::string storeText() {
    const char* given = std::getenv("SCOREBOARD_TEST_DB");
    if (given != nullptr && given[0] != '\0') {
        return given;
    }
    return "sqlite:" + (std::filesystem::temp_directory_path() /
                        ("pinwheel-store-" + std::to_string(::getpid()) + ".sqlite"))
                           .string();
}

// A store shared by the tests, as a server's is; each test's digests are its own.
Store& store() {
    // Opened on the first call and kept until the process exits, so what one test stores is still
    // there for the next.
    static const std::unique_ptr<Store> opened = openStore(parseStoreAddress(storeText()));
    return *opened;
}

// Answers -1 after a recorded failure, since a function that returns a value can use EXPECT but
// not ASSERT.
std::int64_t submitted(const std::string& digest, const std::string& recording = "rec",
                       Milliseconds at = 1'000) {
    const auto result = store().submit({recording, digest, std::nullopt, "127.0.0.1", at});
    EXPECT_TRUE(std::holds_alternative<Submitted>(result)) << digest;
    return std::holds_alternative<Submitted>(result) ? std::get<Submitted>(result).id : -1;
}

// Claims until none is left, answering the ids in the order claimed.
std::vector<std::int64_t> claimAll(const std::string& verifier, Milliseconds now) {
    std::vector<std::int64_t> ids;
    // The third argument is a cutoff: a claim last renewed before it may be taken again. Claims
    // made here at `now` are 20'000 later than the cutoff, so none comes round twice and the loop
    // ends.
    while (const std::optional<Claim> claim = store().claim(verifier, now, now - 20'000)) {
        ids.push_back(claim->id);
    }
    return ids;
}

Verdict accepted(std::int64_t score, std::optional<std::string> daily = {}) {
    Verdict verdict;
    verdict.accepted = true;
    verdict.name = "N" + std::to_string(score);
    verdict.score = score;
    verdict.level = score / 100;
    verdict.picture = 2;
    verdict.daily = std::move(daily);
    return verdict;
}

// Every test starts with no claim open, so the queue's order is its own.
class StoreTest : public ::testing::Test {
  protected:
    // The time lies far beyond those the tests use, so both waiting submissions and claims left
    // open by earlier tests are taken. They are then held as of that time, later than the cutoffs
    // the tests pass, so no test is handed them.
    void SetUp() override { claimAll("sweeper", 4'000'000'000'000'000); }
};

TEST_F(StoreTest, AGameIsStoredOnceAndItsRecordingComesBackByteForByte) {
    std::string bytes;
    // All 256 byte values, the zero byte among them, would show up a store that cuts or converts a
    // recording as text.
    for (int code = 0; code < 256; ++code) {
        bytes += static_cast<char>(code);
    }
    const std::int64_t id = submitted("once", bytes);
    // Only the digest matches the first submission, so it alone decides what is the same game; the
    // recording claimed below shows that the first bytes were kept.
    const auto again = store().submit({"other bytes", "once", std::string("x"), "::1", 2'000});
    ASSERT_TRUE(std::holds_alternative<AlreadySent>(again));
    EXPECT_EQ(std::get<AlreadySent>(again).id, id);
    const std::optional<Claim> claim = store().claim("v", 5'000, 0);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->id, id);
    EXPECT_EQ(claim->recording, bytes);
    EXPECT_EQ(claim->attempts, 1);
    EXPECT_FALSE(store().acceptedRecording(id)) << "not before it is accepted";
    ASSERT_TRUE(store().finish(id, "v", accepted(10), 6'000));
    EXPECT_EQ(store().acceptedRecording(id), bytes);
}

TEST_F(StoreTest, VerifiersClaimTheOldestFirstAndEachSubmissionOnce) {
    const std::vector<std::int64_t> ids = {submitted("q1"), submitted("q2"), submitted("q3")};
    // All three were sent at time 1'000, so the order expected is that of sending. Comparing whole
    // vectors also fails on a repeated or missing id.
    EXPECT_EQ(claimAll("v", 10'000), ids);
    EXPECT_EQ(store().submission(ids[0])->status, Status::Verifying);
}

TEST_F(StoreTest, ManyVerifiersClaimingAtOnceTakeEachSubmissionOnce) {
    constexpr int submissions = 120;
    constexpr int verifiers = 8;
    std::set<std::int64_t> expected;
    for (int index = 0; index < submissions; ++index) {
        expected.insert(submitted("many" + std::to_string(index)));
    }
    std::mutex mutex;
    // A multiset keeps repeats: one submission claimed twice would make 121 entries against the
    // 120 expected, which a set would hide.
    std::multiset<std::int64_t> claimed;
    std::vector<std::thread> threads;
    for (int verifier = 0; verifier < verifiers; ++verifier) {
        threads.emplace_back([&, verifier] {
            const std::string name = "v" + std::to_string(verifier);
            // The claim is made outside the lock so that the threads compete in the store itself;
            // the mutex guards only the shared multiset.
            while (const std::optional<Claim> claim = store().claim(name, 50'000, 0)) {
                std::lock_guard lock(mutex);
                claimed.insert(claim->id);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(claimed.size(), expected.size());
    EXPECT_EQ(std::set<std::int64_t>(claimed.begin(), claimed.end()), expected);
}

TEST_F(StoreTest, AClaimLeftUnrenewedIsTakenAgainAndTheFirstVerdictTurnedAway) {
    const std::int64_t id = submitted("stale");
    ASSERT_EQ(store().claim("first", 100'000, 0)->id, id);
    // Renewed: still the first verifier's.
    store().renewClaim(id, "first", 130'000);
    // The cutoff 120'000 is later than the claim at 100'000 but earlier than the renewal at
    // 130'000, so this holds only if renewing moved the claim's time.
    EXPECT_FALSE(store().claim("second", 140'000, 120'000));
    // Not renewed since 130 s: the second verifier takes it.
    const std::optional<Claim> again = store().claim("second", 160'000, 140'000);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, id);
    // Both claims count as attempts; the renewal between them does not.
    EXPECT_EQ(again->attempts, 2);
    EXPECT_FALSE(store().finish(id, "first", accepted(999), 161'000));
    EXPECT_TRUE(store().finish(id, "second", accepted(5), 162'000));
    EXPECT_EQ(store().submission(id)->entry->score, 5);
    EXPECT_FALSE(store().finish(id, "second", accepted(7), 163'000)) << "finished once";
}

TEST_F(StoreTest, VerdictsPlaceEntriesByScoreTheEarlierFirstOnATie) {
    const std::string day = "2031-05-06";
    std::vector<std::int64_t> ids;
    // These exceed both a signed 32-bit integer's 2'147'483'647 and the scores the other tests
    // here store, so the four come out on top of the shared table.
    const std::vector<std::int64_t> scores = {3'000'000'100, 3'000'000'300, 3'000'000'300,
                                              3'000'000'200};
    for (std::size_t index = 0; index < scores.size(); ++index) {
        ids.push_back(submitted("rank" + std::to_string(index)));
    }
    for (std::size_t index = 0; index < scores.size(); ++index) {
        // Claims come in the order of sending, so scores[index] goes to ids[index]. Indexes 0 and
        // 2 also enter the day's table.
        const std::optional<Claim> claim = store().claim("v", 200'000, 0);
        ASSERT_TRUE(claim);
        ASSERT_TRUE(store().finish(
            claim->id, "v",
            accepted(scores[index], index % 2 == 0 ? std::optional(day) : std::nullopt), 200'000));
    }
    const std::vector<Entry> top = store().scores(std::nullopt, 4);
    ASSERT_EQ(top.size(), 4u);
    // Indexes 1 and 2 tie at 3'000'000'300, then come 3 with 3'000'000'200 and 0 with
    // 3'000'000'100.
    EXPECT_EQ(top[0].id, ids[1]);
    EXPECT_EQ(top[1].id, ids[2]) << "the same score, sent later";
    EXPECT_EQ(top[2].id, ids[3]);
    EXPECT_EQ(top[3].id, ids[0]);
    for (std::size_t index = 0; index < top.size(); ++index) {
        EXPECT_EQ(top[index].rank, static_cast<std::int64_t>(index) + 1);
    }
    EXPECT_EQ(top[0].name, "N3000000300");
    EXPECT_EQ(top[0].picture, 2);
    const std::vector<Entry> daily = store().scores(day, 10);
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_EQ(daily[0].id, ids[2]);
    EXPECT_EQ(daily[1].id, ids[0]);
    const std::optional<SubmissionState> state = store().submission(ids[0]);
    ASSERT_TRUE(state && state->entry);
    EXPECT_EQ(state->status, Status::Accepted);
    EXPECT_EQ(state->entry->rank, 4);
    EXPECT_EQ(state->dailyRank, 2);
    EXPECT_EQ(store().submission(ids[1])->dailyRank, std::nullopt);
}

TEST_F(StoreTest, ARefusalKeepsItsErrorAndNothingOfAnEntry) {
    const std::int64_t id = submitted("refused");
    ASSERT_EQ(store().claim("v", 300'000, 0)->id, id);
    Verdict verdict;
    verdict.error = "the replay disagrees with the recording";
    ASSERT_TRUE(store().finish(id, "v", verdict, 300'001));
    const std::optional<SubmissionState> state = store().submission(id);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, Status::Refused);
    EXPECT_EQ(state->error, verdict.error);
    EXPECT_FALSE(state->entry);
    EXPECT_FALSE(store().acceptedRecording(id));
    // An id that was never given out answers nothing.
    EXPECT_FALSE(store().submission(id + 1'000'000));
}

TEST_F(StoreTest, OpeningTheStoreAgainKeepsWhatItHolds) {
    const std::int64_t id = submitted("kept");
    // The shared store is still open, so two handles use one database here. Finding the submission
    // through the new one shows that opening does not clear what is stored.
    const std::unique_ptr<Store> again = openStore(parseStoreAddress(storeText()));
    const std::optional<SubmissionState> state = again->submission(id);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, Status::Pending);
}

}  // namespace
}  // namespace pinwheel::scoreboard
