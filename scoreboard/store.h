#pragma once

// Where the scoreboard keeps what it was sent: the submissions, each with its recording as sent,
// waiting, being verified, accepted into the tables or refused. Two stores keep it, SQLite in a
// file and PostgreSQL, behind this one interface and one schema (schema.h). Every call is one
// transaction, committed before it returns, so that what a caller was told survives a crash of
// the server; the calls may come from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pinwheel::scoreboard {

// Milliseconds since 1970-01-01 UTC.
using Milliseconds = std::int64_t;

struct NewSubmission {
    std::string recording;                 // the body as sent
    std::string digest;                    // what tells one game from another (recording_check.h)
    std::optional<std::string> givenName;  // held to the game's rules already (entry_names.h)
    std::string address;                   // the sender's
    Milliseconds receivedAt = 0;
};

struct Submitted {
    std::int64_t id = 0;
};
// The same game was sent before, as submission `id`.
struct AlreadySent {
    std::int64_t id = 0;
};

enum class Status { Pending, Verifying, Accepted, Refused };

// A status from the name the stores keep it under (the schema's `status` column).
inline Status statusNamed(std::string_view name) {
    if (name == "accepted") {
        return Status::Accepted;
    }
    if (name == "refused") {
        return Status::Refused;
    }
    return name == "verifying" ? Status::Verifying : Status::Pending;
}

// An entry of the tables: an accepted submission.
struct Entry {
    std::int64_t id = 0;
    std::int64_t rank = 0;  // in the all-time table; in the day's where the list is the day's
    std::string name;
    std::int64_t score = 0;
    std::int64_t level = 0;
    std::optional<int> picture;  // none where the game asked for no name
    std::optional<std::string> daily;
    Milliseconds receivedAt = 0;
    std::string notes = "{}";  // the verdict's notes
};

struct SubmissionState {
    std::int64_t id = 0;
    Status status = Status::Pending;
    std::optional<Entry> entry;  // accepted
    std::optional<std::int64_t> dailyRank;
    std::string error;  // refused
};

// A submission a verifier has taken: nobody else takes it while its claim is fresh.
struct Claim {
    std::int64_t id = 0;
    std::string recording;
    std::optional<std::string> givenName;
    Milliseconds receivedAt = 0;
    int attempts = 0;  // this one included
};

// What the verifier found.
struct Verdict {
    bool accepted = false;
    std::string error;  // refused: one clear line
    std::string name;
    std::int64_t score = 0;
    std::int64_t level = 0;
    std::optional<int> picture;
    std::optional<std::string> daily;
    Milliseconds verificationTime = 0;
    // What the replay noted beyond the entry's fields, as a JSON object (room for more).
    std::string notes = "{}";
};

class Store {
  public:
    virtual ~Store() = default;

    virtual std::variant<Submitted, AlreadySent> submit(const NewSubmission& submission) = 0;

    // The oldest submission that waits, or whose claim has not been renewed since
    // `staleBefore`; claimed for `verifier`.
    virtual std::optional<Claim> claim(const std::string& verifier, Milliseconds now,
                                       Milliseconds staleBefore) = 0;
    // The claim is still being worked on.
    virtual void renewClaim(std::int64_t id, const std::string& verifier, Milliseconds now) = 0;
    // False where the claim was no longer the verifier's (it went stale and was taken again).
    virtual bool finish(std::int64_t id, const std::string& verifier, const Verdict& verdict,
                        Milliseconds now) = 0;

    virtual std::optional<SubmissionState> submission(std::int64_t id) = 0;
    // The accepted entries in rank order, the all-time table's or a day's ("YYYY-MM-DD").
    virtual std::vector<Entry> scores(const std::optional<std::string>& daily, int limit) = 0;
    // The recording of an accepted submission, as sent.
    virtual std::optional<std::string> acceptedRecording(std::int64_t id) = 0;
};

}  // namespace pinwheel::scoreboard
