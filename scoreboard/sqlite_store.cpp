/*
 * Keeps submissions, their recordings and their verdicts in an SQLite file. A call borrows a
 * Database from the pool, prepares statements from store_queries.h on it and turns the rows into
 * the structs of store.h. Values are bound and columns read by position, so the order of the bind
 * calls and the column numbers here must follow the query texts. A submission enters through
 * submit, is taken by claim, kept by renewClaim and closed by finish; the tables and their ranks
 * are then counted from the accepted rows. SQLite's errors travel as StoreError, and a transaction
 * they interrupt is rolled back.
 */
#include "sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>

#include "connection_pool.h"
#include "schema.h"
#include "store_error.h"
#include "store_queries.h"

namespace pinwheel::scoreboard {

namespace {

constexpr std::size_t poolSize = 8;
// How long a writer waits for the file while another writes.
constexpr int busyTimeoutMilliseconds = 30'000;

class Database;

// One prepared statement, its values bound by position from 1, stepped row by row.
class Statement {
  public:
    // The length is passed because a string_view need not end in a zero byte. SQLite compiles the
    // first statement of a text and passes over what follows it, so a text should hold just one.
    // When compiling fails, `statement_` stays null and there is nothing to finalize.
    Statement(sqlite3* database, std::string_view sql) : database_(database) {
        if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement_,
                               nullptr) != SQLITE_OK) {
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(database));
        }
    }
    // A statement has to go before its connection does: sqlite3_close refuses to close while one
    // is left.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The bind overloads share one counter, raised before use, so the first call fills $1, the
    // second $2, and so on; the order of the calls is the order of the parameters.
    Statement& bind(std::int64_t value) {
        check(sqlite3_bind_int64(statement_, ++bound_, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so a temporary string
    // may be passed, as finish does with the status.
    Statement& bind(const std::string& text) {
        check(sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(const std::optional<std::string>& text) {
        return text ? bind(*text) : bindNull();
    }
    Statement& bind(const std::optional<int>& value) {
        return value ? bind(static_cast<std::int64_t>(*value)) : bindNull();
    }
    // Bound as a blob, so that SQLite keeps the recording as raw bytes and applies no text
    // encoding to it.
    Statement& bindBytes(const std::string& bytes) {
        check(sqlite3_bind_blob(statement_, ++bound_, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // A null still uses up its position; leaving the call out would shift the values after it by
    // one.
    Statement& bindNull() {
        check(sqlite3_bind_null(statement_, ++bound_));
        return *this;
    }

    // Whether a row came.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result == SQLITE_DONE) {
            return false;
        }
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(database_));
    }

    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // Serves text and blobs alike. The length comes from SQLite, not from a closing zero byte, so
    // a recording with zero bytes in it comes back whole. The pointer is null for NULL and for an
    // empty blob, and both become an empty string; where NULL has a meaning of its own, use
    // optionalText.
    std::string text(int column) const {
        const auto* bytes = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return bytes == nullptr
                   ? std::string()
                   : std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    }
    std::optional<std::string> optionalText(int column) const {
        return isNull(column) ? std::nullopt : std::optional(text(column));
    }
    std::optional<int> optionalInteger(int column) const {
        return isNull(column) ? std::nullopt : std::optional(static_cast<int>(integer(column)));
    }

  private:
    void check(int result) {
        if (result != SQLITE_OK) {
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(database_));
        }
    }

    sqlite3* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    // The last position bound. It is not set back, so a Statement serves for one run of its query.
    int bound_ = 0;
};

class Database {
  public:
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so one Database must not
    // be used by two threads at a time.
    explicit Database(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &database_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open mostly still leaves a handle, which has to be closed; its message is
            // copied first, as the text belongs to the handle. The handle is null when there was
            // no memory for it.
            const std::string why = database_ != nullptr ? sqlite3_errmsg(database_) : "no memory";
            sqlite3_close(database_);
            throw StoreError("sqlite: " + path + ": " + why);
        }
        sqlite3_busy_timeout(database_, busyTimeoutMilliseconds);
        execute("PRAGMA journal_mode = WAL");
        execute("PRAGMA synchronous = FULL");
        // SQLite sets this per connection, and by default it is off, so it belongs here and not in
        // the schema.
        execute("PRAGMA foreign_keys = ON");
    }
    ~Database() { sqlite3_close(database_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(std::string_view sql) { return Statement(database_, sql); }
    void execute(std::string_view sql) {
        Statement statement(database_, sql);
        while (statement.step()) {
        }
    }

    // Runs `work` in a transaction: a writing one takes the file at once, so that two writers
    // never meet half-way.
    template <typename Work>
    auto transaction(bool writes, Work&& work) {
        // Stands outside the try: where BEGIN fails there is no transaction to roll back.
        execute(writes ? "BEGIN IMMEDIATE" : "BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                execute("COMMIT");
            } else {
                // Statements declared inside `work` are finalized when it returns, before the
                // COMMIT, which SQLite refuses while a writing statement is unfinished. A
                // Statement that outlives `work` could break this.
                auto result = work();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            // Its result is ignored on purpose: SQLite has already rolled back by itself after
            // some errors, and a second throw would hide the first. A failed COMMIT comes here
            // too.
            sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

  private:
    sqlite3* database_ = nullptr;
};

// Applies the missing migrations in turn, each in a writing transaction together with the row that
// notes it, so a failure leaves neither. The test for the version is inside that transaction: of
// two servers starting at once, the second waits, then finds the version noted and goes on to the
// next.
void migrate(Database& database) {
    database.execute(queries::migrationsTable);
    for (const Migration& migration : migrations()) {
        database.transaction(true, [&] {
            Statement applied = database.prepare(queries::migrationApplied);
            applied.bind(static_cast<std::int64_t>(migration.version));
            if (applied.step()) {
                return;
            }
            for (const std::string& statement : statementsFor(migration, Dialect::Sqlite)) {
                database.execute(statement);
            }
            database.prepare(queries::noteMigration)
                .bind(static_cast<std::int64_t>(migration.version))
                .bind(nowMilliseconds())
                .step();
        });
    }
}

// Reads the columns of PINWHEEL_ENTRY_COLUMNS in their order, starting at `first`: 0 for the score
// lists, 2 for submissionState, which puts status and error ahead of them. The rank stays 0 for
// the caller to fill.
Entry entryFrom(const Statement& row, int first) {
    Entry entry;
    entry.id = row.integer(first);
    entry.name = row.text(first + 1);
    entry.score = row.integer(first + 2);
    entry.level = row.integer(first + 3);
    entry.picture = row.optionalInteger(first + 4);
    entry.daily = row.optionalText(first + 5);
    entry.receivedAt = row.integer(first + 6);
    entry.notes = row.text(first + 7);
    return entry;
}

// Brings the schema up to date in its constructor, so a store that exists has its tables.
class SqliteStore final : public Store {
  public:
    explicit SqliteStore(const std::string& path)
        : pool_(poolSize, [&] { return std::make_unique<Database>(path); }) {
        pool_.with([](Database& database) { migrate(database); });
    }

    // The digest decides. If a game is stored as submission 7 and comes again, the insert gives no
    // row and the answer is AlreadySent{7}; the second sender's name and address are not kept.
    std::variant<Submitted, AlreadySent> submit(const NewSubmission& submission) override {
        return pool_.with([&](Database& database) {
            return database.transaction(true, [&]() -> std::variant<Submitted, AlreadySent> {
                Statement insert = database.prepare(queries::insertSubmission);
                insert.bind(submission.digest)
                    .bind(submission.givenName)
                    .bind(submission.address)
                    .bind(submission.receivedAt);
                if (!insert.step()) {
                    Statement earlier = database.prepare(queries::submissionOfDigest);
                    earlier.bind(submission.digest);
                    // The result needs no test: the conflict has shown that the row exists, and
                    // this transaction keeps other writers out.
                    earlier.step();
                    return AlreadySent{earlier.integer(0)};
                }
                const std::int64_t id = insert.integer(0);
                // Written in the same transaction, so that no submission is left without its
                // recording.
                database.prepare(queries::insertRecording)
                    .bind(id)
                    .bindBytes(submission.recording)
                    .step();
                return Submitted{id};
            });
        });
    }

    // One UPDATE both picks the row and marks it, so two verifiers cannot take the same one. No
    // row means that nothing waits and no claim is stale. The attempts read back already count
    // this one.
    std::optional<Claim> claim(const std::string& verifier, Milliseconds now,
                               Milliseconds staleBefore) override {
        return pool_.with([&](Database& database) {
            return database.transaction(true, [&]() -> std::optional<Claim> {
                Statement take = database.prepare(queries::claimSqlite);
                take.bind(verifier).bind(now).bind(staleBefore);
                if (!take.step()) {
                    return std::nullopt;
                }
                Claim claim;
                claim.id = take.integer(0);
                claim.givenName = take.optionalText(1);
                claim.receivedAt = take.integer(2);
                claim.attempts = static_cast<int>(take.integer(3));
                Statement body = database.prepare(queries::recordingOf);
                body.bind(claim.id);
                if (body.step()) {
                    claim.recording = body.text(0);
                }
                return claim;
            });
        });
    }

    // Matches no row once the claim has passed to another verifier or is finished, and does not
    // say so; the verifier learns it from finish.
    void renewClaim(std::int64_t id, const std::string& verifier, Milliseconds now) override {
        pool_.with([&](Database& database) {
            database.transaction(true, [&] {
                database.prepare(queries::renewClaim).bind(now).bind(id).bind(verifier).step();
            });
        });
    }

    // The row changes just where `verifier` still holds it. The query returns the id of the row it
    // changed, so a step without a row is the false that means the claim was lost and the verdict
    // dropped.
    bool finish(std::int64_t id, const std::string& verifier, const Verdict& verdict,
                Milliseconds now) override {
        return pool_.with([&](Database& database) {
            return database.transaction(true, [&] {
                Statement update = database.prepare(queries::finishSubmission);
                update.bind(std::string(verdict.accepted ? "accepted" : "refused"))
                    .bind(now)
                    .bind(verdict.accepted ? std::nullopt : std::optional(verdict.error));
                if (verdict.accepted) {
                    update.bind(verdict.name).bind(verdict.score).bind(verdict.level);
                } else {
                    // Three nulls for $4 to $6, so that the picture below is $7 for a refusal as
                    // well.
                    update.bindNull().bindNull().bindNull();
                }
                update.bind(verdict.picture)
                    .bind(verdict.daily)
                    .bind(verdict.verificationTime)
                    .bind(verdict.notes)
                    .bind(id)
                    .bind(verifier);
                return update.step();
            });
        });
    }

    // The row and its ranks are read in one transaction, so they describe the same moment even
    // while other submissions are being accepted. Ranks are counted for accepted submissions, and
    // a daily one gets its day's rank besides the all-time rank.
    std::optional<SubmissionState> submission(std::int64_t id) override {
        return pool_.with([&](Database& database) {
            return database.transaction(false, [&]() -> std::optional<SubmissionState> {
                Statement row = database.prepare(queries::submissionState);
                row.bind(id);
                if (!row.step()) {
                    return std::nullopt;
                }
                SubmissionState state;
                state.id = id;
                state.status = statusNamed(row.text(0));
                state.error = row.text(1);
                if (state.status == Status::Accepted) {
                    Entry entry = entryFrom(row, 2);
                    entry.rank = rankOf(database, entry, std::nullopt);
                    if (entry.daily) {
                        state.dailyRank = rankOf(database, entry, entry.daily);
                    }
                    state.entry = std::move(entry);
                }
                return state;
            });
        });
    }

    // The limit is $2 after a day and $1 without one, which the order of the binds gives. Ranks
    // are the places in the list, from 1; they agree with rankOf because both sort by score and
    // then by id.
    std::vector<Entry> scores(const std::optional<std::string>& daily, int limit) override {
        return pool_.with([&](Database& database) {
            Statement rows =
                database.prepare(daily ? queries::dailyScores : queries::allTimeScores);
            if (daily) {
                rows.bind(*daily);
            }
            rows.bind(static_cast<std::int64_t>(limit));
            std::vector<Entry> entries;
            while (rows.step()) {
                entries.push_back(entryFrom(rows, 0));
                entries.back().rank = static_cast<std::int64_t>(entries.size());
            }
            return entries;
        });
    }

    // Answers nothing both for an unknown id and for a submission that is not accepted.
    std::optional<std::string> acceptedRecording(std::int64_t id) override {
        return pool_.with([&](Database& database) -> std::optional<std::string> {
            Statement body = database.prepare(queries::acceptedRecording);
            body.bind(id);
            return body.step() ? std::optional(body.text(0)) : std::nullopt;
        });
    }

  private:
    // One more than the number of entries ahead. With 900 (id 3), 700 (id 5) and 700 (id 8), two
    // are ahead of id 8, so its rank is 3. COUNT gives a row even when it is 0, so the step needs
    // no test.
    static std::int64_t rankOf(Database& database, const Entry& entry,
                               const std::optional<std::string>& daily) {
        Statement ahead = database.prepare(daily ? queries::dailyRank : queries::allTimeRank);
        ahead.bind(entry.score).bind(entry.id);
        if (daily) {
            ahead.bind(*daily);
        }
        ahead.step();
        return ahead.integer(0) + 1;
    }

    ConnectionPool<Database> pool_;
};

}  // namespace

// SQLite makes a missing file but not its folders. A failure to make them is not reported here:
// the open that follows then fails and throws the StoreError callers expect. A bare file name has
// no parent folder, and the step is skipped.
std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
    }
    return std::make_unique<SqliteStore>(path);
}

}  // namespace pinwheel::scoreboard
