/*
 * Keeps submissions, recordings and verdicts in PostgreSQL through libpqxx. Each operation hands a
 * lambda to run(), which borrows a connection from the pool, opens a transaction, calls the lambda
 * and commits before the result goes back. An exception on the way leaves the transaction
 * uncommitted, so its changes are rolled back, and libpqxx's failures come out as StoreError. The
 * constructor applies the migrations the same way, so a store that could be made has its schema up
 * to date.
 */
#include "postgres_store.h"

#include <pqxx/pqxx>

#include "connection_pool.h"
#include "schema.h"
#include "store_error.h"
#include "store_queries.h"

namespace pinwheel::scoreboard {

namespace {

constexpr std::size_t poolSize = 16;
// Servers that start together bring the schema up to date one after the other.
constexpr std::int64_t migrationLock = 0x70696e7768656c;

// A connection, made again when the one before it broke (the database restarted).
class Connection {
  public:
    // Connects at once, so an address that does not work fails here and not at the first query.
    explicit Connection(std::string conninfo) : conninfo_(std::move(conninfo)) { open(); }

    pqxx::connection& get() {
        if (!connection_ || !connection_->is_open()) {
            open();
        }
        return *connection_;
    }
    // The next get() then connects anew, whatever the broken connection says of itself.
    void drop() { connection_.reset(); }

  private:
    void open() {
        try {
            // When connecting throws, connection_ keeps its old value, null or closed, so the next
            // get() tries again.
            connection_ = std::make_unique<pqxx::connection>(conninfo_);
        } catch (const std::exception& error) {
            throw StoreError(std::string("postgresql: ") + error.what());
        }
    }

    std::string conninfo_;
    std::unique_ptr<pqxx::connection> connection_;
};

// What pqxx binds as NULL.
const char* textOrNull(const std::optional<std::string>& text) {
    // The pointer leads into the optional's own string and is good only while that lives. Callers
    // must keep the optional in a variable until the query has run.
    return text ? text->c_str() : nullptr;
}

// Numbers that may be missing are bound as text, so that textOrNull can serve them too: 3 becomes
// "3", and none becomes NULL.
std::optional<std::string> numberText(const std::optional<int>& number) {
    return number ? std::optional(std::to_string(*number)) : std::nullopt;
}

std::optional<std::string> optionalText(const pqxx::field& field) {
    return field.is_null() ? std::nullopt : std::optional(field.as<std::string>());
}

// Reads eight columns from `first` on by place, so the queries must select them in this order: id,
// name, score, level, picture, daily, time received, notes. Only picture and daily may be null.
// The rank is not among them; the callers fill it in.
Entry entryFrom(const pqxx::row& row, int first) {
    Entry entry;
    entry.id = row[first].as<std::int64_t>();
    entry.name = row[first + 1].as<std::string>();
    entry.score = row[first + 2].as<std::int64_t>();
    entry.level = row[first + 3].as<std::int64_t>();
    if (!row[first + 4].is_null()) {
        entry.picture = row[first + 4].as<int>();
    }
    entry.daily = optionalText(row[first + 5]);
    entry.receivedAt = row[first + 6].as<std::int64_t>();
    entry.notes = row[first + 7].as<std::string>();
    return entry;
}

// A string_view need not end in a zero byte, so the query is copied into a string for pqxx.
std::string sql(std::string_view text) {
    return std::string(text);
}

// The pool is the only field: whatever lasts from one call to the next is in the database.
class PostgresStore final : public Store {
    // One transaction on a connection of the pool, committed before the answer is given.
    template <typename Work>
    auto run(Work&& work) {
        return pool_.with([&](Connection& connection) {
            try {
                pqxx::work transaction(connection.get());
                // A void result cannot be held in a variable across the commit, so such work has
                // its own branch.
                if constexpr (std::is_void_v<decltype(work(transaction))>) {
                    work(transaction);
                    transaction.commit();
                } else {
                    // Held until the commit succeeds. If the commit throws, the caller gets the
                    // error and never, say, the id of a row that was not kept.
                    auto result = work(transaction);
                    transaction.commit();
                    return result;
                }
            } catch (const pqxx::broken_connection& error) {
                // broken_connection is a kind of failure, so its handler must come first. The
                // transaction was destroyed when the try block was left, so nothing uses the
                // connection any more. The work is not tried again; the next call connects anew.
                connection.drop();
                throw StoreError(std::string("postgresql: ") + error.what());
            } catch (const pqxx::failure& error) {
                throw StoreError(std::string("postgresql: ") + error.what());
            }
        });
    }

  public:
    explicit PostgresStore(const std::string& conninfo)
        : pool_(poolSize, [&] { return std::make_unique<Connection>(conninfo); }) {
        // Each migration has its own transaction, so when one fails those before it stay applied
        // and noted.
        for (const Migration& migration : migrations()) {
            run([&](pqxx::work& work) {
                // Taken before the table is made or read, and held until the transaction ends. A
                // server that waited here then finds the migration noted by the other and leaves
                // it alone.
                work.exec_params("SELECT pg_advisory_xact_lock($1)", migrationLock);
                work.exec(sql(queries::migrationsTable));
                if (!work.exec_params(sql(queries::migrationApplied), migration.version).empty()) {
                    return;
                }
                for (const std::string& statement : statementsFor(migration, Dialect::Postgresql)) {
                    work.exec(statement);
                }
                // In the same transaction as the statements, so a migration is both applied and
                // noted, or neither.
                work.exec_params(sql(queries::noteMigration), migration.version, nowMilliseconds());
            });
        }
    }

    std::variant<Submitted, AlreadySent> submit(const NewSubmission& submission) override {
        return run([&](pqxx::work& work) -> std::variant<Submitted, AlreadySent> {
            const pqxx::result inserted = work.exec_params(
                sql(queries::insertSubmission), submission.digest, textOrNull(submission.givenName),
                submission.address, submission.receivedAt);
            // No row back means the digest is already stored, and the id of that earlier
            // submission is looked up instead.
            if (inserted.empty()) {
                const pqxx::result earlier =
                    work.exec_params(sql(queries::submissionOfDigest), submission.digest);
                return AlreadySent{earlier[0][0].as<std::int64_t>()};
            }
            const auto id = inserted[0][0].as<std::int64_t>();
            // In one transaction with the submission, so no verifier sees a submission whose
            // recording is not there yet. It is bound as binary because it is bytes, not text to
            // be converted.
            work.exec_params(sql(queries::insertRecording), id,
                             pqxx::binarystring(submission.recording));
            return Submitted{id};
        });
    }

    std::optional<Claim> claim(const std::string& verifier, Milliseconds now,
                               Milliseconds staleBefore) override {
        return run([&](pqxx::work& work) -> std::optional<Claim> {
            // A claim last renewed before `staleBefore` counts as abandoned, and its submission
            // may be taken by another verifier.
            const pqxx::result taken =
                work.exec_params(sql(queries::claimPostgresql), verifier, now, staleBefore);
            if (taken.empty()) {
                return std::nullopt;
            }
            Claim claim;
            claim.id = taken[0][0].as<std::int64_t>();
            claim.givenName = optionalText(taken[0][1]);
            claim.receivedAt = taken[0][2].as<std::int64_t>();
            claim.attempts = taken[0][3].as<int>();
            const pqxx::result body = work.exec_params(sql(queries::recordingOf), claim.id);
            // Without a stored recording the claim is still returned, with its recording left as
            // it was made.
            if (!body.empty()) {
                claim.recording = pqxx::binarystring(body[0][0]).str();
            }
            return claim;
        });
    }

    void renewClaim(std::int64_t id, const std::string& verifier, Milliseconds now) override {
        run([&](pqxx::work& work) {
            // Values are bound by place: `now` is the first here though it is the method's last
            // parameter.
            work.exec_params(sql(queries::renewClaim), now, id, verifier);
        });
    }

    bool finish(std::int64_t id, const std::string& verifier, const Verdict& verdict,
                Milliseconds now) override {
        return run([&](pqxx::work& work) {
            // A refused verdict stores an error and leaves name, score and level NULL; an accepted
            // one does the reverse.
            const std::optional<std::string> error =
                verdict.accepted ? std::nullopt : std::optional(verdict.error);
            const auto ifAccepted = [&](auto value) {
                return verdict.accepted ? std::optional(std::to_string(value)) : std::nullopt;
            };
            const std::optional<std::string> name =
                verdict.accepted ? std::optional(verdict.name) : std::nullopt;
            // These are variables, not temporaries inside the call, because textOrNull gives
            // pointers into them.
            const std::optional<std::string> score = ifAccepted(verdict.score);
            const std::optional<std::string> level = ifAccepted(verdict.level);
            const std::optional<std::string> picture = numberText(verdict.picture);
            const pqxx::result updated = work.exec_params(
                sql(queries::finishSubmission), verdict.accepted ? "accepted" : "refused", now,
                textOrNull(error), textOrNull(name), textOrNull(score), textOrNull(level),
                textOrNull(picture), textOrNull(verdict.daily), verdict.verificationTime,
                verdict.notes, id, verifier);
            // False when the query changed no row for this id and verifier: the verdict was not
            // recorded.
            return !updated.empty();
        });
    }

    std::optional<SubmissionState> submission(std::int64_t id) override {
        return run([&](pqxx::work& work) -> std::optional<SubmissionState> {
            const pqxx::result rows = work.exec_params(sql(queries::submissionState), id);
            if (rows.empty()) {
                return std::nullopt;
            }
            SubmissionState state;
            state.id = id;
            state.status = statusNamed(rows[0][0].as<std::string>());
            state.error = rows[0][1].as<std::string>();
            if (state.status == Status::Accepted) {
                // Status and error take columns 0 and 1, so the entry begins at 2.
                Entry entry = entryFrom(rows[0], 2);
                // The query counts the entries ahead of this one, so four ahead make rank 5. It
                // runs in the same transaction as the read of the entry.
                entry.rank =
                    1 + work.exec_params(sql(queries::allTimeRank), entry.score, entry.id)[0][0]
                            .as<std::int64_t>();
                if (entry.daily) {
                    state.dailyRank = 1 + work.exec_params(sql(queries::dailyRank), entry.score,
                                                           entry.id, *entry.daily)[0][0]
                                              .as<std::int64_t>();
                }
                // Moved only after both ranks are worked out, as their queries read the entry.
                state.entry = std::move(entry);
            }
            return state;
        });
    }

    std::vector<Entry> scores(const std::optional<std::string>& daily, int limit) override {
        return run([&](pqxx::work& work) {
            const pqxx::result rows =
                daily ? work.exec_params(sql(queries::dailyScores), *daily, limit)
                      : work.exec_params(sql(queries::allTimeScores), limit);
            std::vector<Entry> entries;
            for (const pqxx::row& row : rows) {
                entries.push_back(entryFrom(row, 0));
                // The rows come in rank order from the top, so the size after adding is the rank:
                // 1 for the first. Equal scores still get different ranks.
                entries.back().rank = static_cast<std::int64_t>(entries.size());
            }
            return entries;
        });
    }

    std::optional<std::string> acceptedRecording(std::int64_t id) override {
        return run([&](pqxx::work& work) -> std::optional<std::string> {
            const pqxx::result rows = work.exec_params(sql(queries::acceptedRecording), id);
            if (rows.empty()) {
                return std::nullopt;
            }
            // str() copies the bytes out, since the result they are in ends with this lambda.
            return pqxx::binarystring(rows[0][0]).str();
        });
    }

  private:
    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo) {
    return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace pinwheel::scoreboard
