/*
 * Holds the SQL texts the stores run and the clock for their timestamps. Parameters are bound and
 * columns read by number, so a change of order here needs the same change in the code that binds
 * and reads them. A submission row is inserted once and then moved on by updates that name the
 * state they expect, so a late one changes nothing. Macros hold the wording that several queries
 * must share, and are undefined after their last use.
 */
#pragma once

// The statements both stores run, written once. Their values are bound as parameters, never
// written into the text; $1, $2 … first appear in their order, as SQLite numbers them so too.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace pinwheel::scoreboard {

// Wall-clock time, because the values are stored and compared by other processes and after
// restarts, where a steady clock's readings would mean nothing.
inline std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace queries {

inline constexpr std::string_view migrationsTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
    "applied_at BIGINT NOT NULL)";
inline constexpr std::string_view migrationApplied =
    "SELECT version FROM schema_migrations WHERE version = $1";
inline constexpr std::string_view noteMigration =
    "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)";

// RETURNING gives a row for a new submission and none on a conflict, which is how the caller tells
// them apart.
inline constexpr std::string_view insertSubmission =
    "INSERT INTO submissions (digest, given_name, address, received_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (digest) DO NOTHING RETURNING id";
inline constexpr std::string_view submissionOfDigest =
    "SELECT id FROM submissions WHERE digest = $1";
inline constexpr std::string_view insertRecording =
    "INSERT INTO recordings (submission_id, body) VALUES ($1, $2)";

// The oldest waiting submission, or one whose verifier stopped renewing its claim.
#define PINWHEEL_CLAIM(lock)                                                                   \
    "UPDATE submissions SET status = 'verifying', claimed_by = $1, claimed_at = $2, "          \
    "attempts = attempts + 1 WHERE id = (SELECT id FROM submissions WHERE status = 'pending' " \
    "OR (status = 'verifying' AND claimed_at < $3) ORDER BY id LIMIT 1" lock                   \
    ") RETURNING id, given_name, received_at, attempts"
// Needs no row lock, as the claim runs under BEGIN IMMEDIATE, which admits one writer. Oldest
// means the lowest id, so a stale claim on 4 goes before a waiting 9. The bound is strict: with $3
// at 940000, a claim stamped 939999 is stale and one stamped 940000 is not.
inline constexpr std::string_view claimSqlite = PINWHEEL_CLAIM("");
// Verifiers on many machines each skip the rows another has locked.
inline constexpr std::string_view claimPostgresql = PINWHEEL_CLAIM(" FOR UPDATE SKIP LOCKED");
#undef PINWHEEL_CLAIM
inline constexpr std::string_view recordingOf =
    "SELECT body FROM recordings WHERE submission_id = $1";
inline constexpr std::string_view renewClaim =
    "UPDATE submissions SET claimed_at = $1 WHERE id = $2 AND claimed_by = $3 "
    "AND status = 'verifying'";
// Also moves the status off 'verifying', so a second finish for the same claim matches no row.
inline constexpr std::string_view finishSubmission =
    "UPDATE submissions SET status = $1, finished_at = $2, error = $3, name = $4, score = $5, "
    "level = $6, picture = $7, daily = $8, verification_ms = $9, notes = $10 "
    "WHERE id = $11 AND claimed_by = $12 AND status = 'verifying' RETURNING id";

// entryFrom reads these by their place in the list, so a new column belongs at the end, with its
// read added there.
#define PINWHEEL_ENTRY_COLUMNS "id, name, score, level, picture, daily, received_at, notes"
// COALESCE turns the missing error of a submission that was not refused into empty text.
inline constexpr std::string_view submissionState =
    "SELECT status, COALESCE(error, ''), " PINWHEEL_ENTRY_COLUMNS " FROM submissions WHERE id = $1";
// The id settles equal scores, so the order is complete and the earlier submission stands first.
inline constexpr std::string_view allTimeScores = "SELECT " PINWHEEL_ENTRY_COLUMNS
                                                  " FROM submissions WHERE status = 'accepted' "
                                                  "ORDER BY score DESC, id LIMIT $1";
inline constexpr std::string_view dailyScores = "SELECT " PINWHEEL_ENTRY_COLUMNS
                                                " FROM submissions WHERE status = 'accepted' "
                                                "AND daily = $1 ORDER BY score DESC, id LIMIT $2";
#undef PINWHEEL_ENTRY_COLUMNS
// The entries ahead of one: a higher score, or the same score sent earlier.
inline constexpr std::string_view allTimeRank =
    "SELECT COUNT(*) FROM submissions WHERE status = 'accepted' AND (score > $1 OR "
    "(score = $1 AND id < $2))";
// The day comes last so that score and id keep the places they have in allTimeRank, and one piece
// of code can bind both.
inline constexpr std::string_view dailyRank =
    "SELECT COUNT(*) FROM submissions WHERE status = 'accepted' AND (score > $1 OR "
    "(score = $1 AND id < $2)) AND daily = $3";
// The join is there for the status: a recording that is waiting or refused gives no row.
inline constexpr std::string_view acceptedRecording =
    "SELECT r.body FROM recordings r JOIN submissions s ON s.id = r.submission_id "
    "WHERE r.submission_id = $1 AND s.status = 'accepted'";

}  // namespace queries

}  // namespace pinwheel::scoreboard
