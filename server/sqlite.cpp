/*
 * Keeps runs in one SQLite file behind a mutex. The constructor opens the file, sets its journal
 * and sync modes, migrates the schema and checks the pages; after that, each public method locks
 * the mutex and runs its statements on the one connection. Statement wraps a prepared statement so
 * it is finalized on every path out, and fail turns SQLite's errors into StoreDown or StoreFault.
 * reader hands the shared table queries this connection. addAll inserts a batch, reads each run
 * back and places it, all before one COMMIT.
 */
#include "sqlite.h"

#include "schema.h"
#include "tables.h"

#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// What an error of SQLite's is to the server: a moment's contention the
// client may retry (503), or a store that is not as it should be (500).
[[noreturn]] void fail(sqlite3* db) {
    const std::string why = std::string("sqlite: ") + sqlite3_errmsg(db);
    // The low byte is the primary code: an extended code such as SQLITE_BUSY_SNAPSHOT (517)
    // becomes SQLITE_BUSY (5), so every kind of busy or locked counts as contention.
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_INTERRUPT) throw StoreDown(why);
    throw StoreFault(why);
}

// A prepared statement that finalizes itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;

    Statement(sqlite3* db, const char* sql) {
        // A length of -1 makes SQLite read sql up to its terminating NUL.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(db);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, int64_t v) { sqlite3_bind_int64(stmt, i, v); return *this; }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before step
        // runs.
        sqlite3_bind_text(stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& blob(int i, const std::string& v) {
        sqlite3_bind_blob(stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row; throws on failure.
    bool step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // fail never returns, so no value is needed after it.
        fail(sqlite3_db_handle(stmt));
    }
    int64_t integer(int col) { return sqlite3_column_int64(stmt, col); }
    std::string text(int col) {
        // Read as a blob so that bytes holding zeros, such as a replay, come back whole; a NULL
        // column gives the empty string.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt, col))) : std::string();
    }
};

// Takes the columns in rowColumns' order: id, name, score, misses, ticks, submitted_at, rules,
// day. The rank fields are left for placeRun or readTable to fill.
RunRow readRow(Statement& s) {
    RunRow r;
    r.id = s.integer(0);
    r.name = s.text(1);
    r.score = int32_t(s.integer(2));
    r.misses = int32_t(s.integer(3));
    r.ticks = uint32_t(s.integer(4));
    r.date = s.text(5);
    r.rules = uint16_t(s.integer(6));
    r.day = uint32_t(s.integer(7));
    return r;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        std::cerr << "snowtrek-server: " << path << " does not exist: a new, empty table is made there\n";
    // FULLMUTEX has SQLite serialize calls on the handle as well, and CREATE makes the file when
    // it is missing. Even when the open fails, db may be set and must be closed.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path + ": " + why);
    }
    // Any failure from here on closes the handle before the error leaves, with the path in front
    // of its message.
    try {
        // Another process (a second server, the sqlite3 shell) may hold the
        // file for a moment: wait for it rather than fail.
        sqlite3_busy_timeout(db, 5000);
        // SQLite opens a file it may not write read-only, and every write
        // would fail later: refuse it now.
        if (sqlite3_db_readonly(db, "main") == 1) throw std::runtime_error("read-only: the server must be able to write to it");
        // Write-ahead logging lets readers in other processes go on while a write commits.
        exec("PRAGMA journal_mode = WAL");
        // A receipt promises the run is kept: each commit reaches the disk first.
        exec("PRAGMA synchronous = FULL");
        migrate();
        // A file damaged while no server had it open: refused now, not met
        // run by run. (Damage done behind SQLite's back while the server runs
        // shows only when SQLite reads the damaged pages.)
        Statement quick(db, "PRAGMA quick_check");
        // quick_check answers the single row "ok" when it finds nothing; otherwise its first row
        // names the first problem.
        if (quick.step() && quick.text(0) != "ok") throw StoreFault("damaged: " + quick.text(0));
    } catch (const std::exception& e) {
        sqlite3_close(db);
        throw std::runtime_error(path + ": " + e.what());
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(db); }

void SqliteStore::exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db);
}

void SqliteStore::check() {
    int moved = 0;
    // SQLite sets moved when the file it holds open has been renamed or unlinked; a failed file
    // control is treated the same way.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        throw StoreFault("sqlite: the database file was moved or deleted while the server ran");
    // A read of the runs table makes a damaged or unreadable table throw here through fail; the
    // row itself is not used.
    Statement(db, "SELECT id FROM runs ORDER BY id DESC LIMIT 1").step();
}

void SqliteStore::migrate() {
    // IMMEDIATE takes the write lock at once, so two servers starting on one file migrate one
    // after the other, and the second finds the steps already done.
    exec("BEGIN IMMEDIATE");
    try {
        exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int64_t have = 0;
        {  // finalized before the steps: an open statement locks the tables they change
            Statement current(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
            current.step();
            have = current.integer(0);
        }
        const int64_t known = int64_t(std::size(schemaSteps));
        if (have > known) throw std::runtime_error("the database's schema (version " + std::to_string(have) +
                                                   ") is newer than this server's (" + std::to_string(known) + ")");
        // have counts the steps already applied: with have 2 and 4 known, this runs schemaSteps[2]
        // and [3] and records versions 3 and 4.
        for (int64_t v = have; v < known; v++) {
            // schemaStep is given SQLite's spellings of the auto-increment key and the byte
            // column.
            exec(schemaStep(schemaSteps[v], "INTEGER PRIMARY KEY AUTOINCREMENT", "BLOB").c_str());
            Statement(db, "INSERT INTO schema_version (version) VALUES (?)").bind(1, v + 1).step();
        }
        exec("COMMIT");
    } catch (...) {
        // The ROLLBACK's own result is ignored, so the first error is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

TableReader SqliteStore::reader() {
    // Each query is prepared afresh with its ?s bound in order from 1; the unique_ptr finalizes it
    // when the lambda returns.
    const auto prepared = [this](const std::string& sql, const TableReader::Args& args) {
        auto s = std::make_unique<Statement>(db, sql.c_str());
        for (size_t i = 0; i < args.size(); i++) s->bind(int(i + 1), args[i]);
        return s;
    };
    // The lambdas reach this through prepared, so the reader must not outlive the store and must
    // be used only with the mutex held.
    return {[prepared](const std::string& sql, const TableReader::Args& args) {
                const auto s = prepared(sql, args);
                std::vector<RunRow> rows;
                while (s->step()) rows.push_back(readRow(*s));
                return rows;
            },
            [prepared](const std::string& sql, const TableReader::Args& args) {
                const auto s = prepared(sql, args);
                // A query that yields no row counts as 0.
                return s->step() ? s->integer(0) : int64_t(0);
            }};
}

std::vector<Receipt> SqliteStore::addAll(const std::vector<NewRun>& runs) {
    // The mutex keeps every other call off the connection for the whole transaction.
    std::lock_guard lock(mutex);
    // A file that has moved or gone is refused before anything is written.
    check();
    exec("BEGIN IMMEDIATE");
    try {
        std::vector<Receipt> receipts(runs.size());
        for (size_t i = 0; i < runs.size(); i++) {
            const NewRun& run = runs[i];
            // A run whose inputs_hash is already stored is skipped rather than treated as an
            // error: sqlite3_changes then reports 0 and the receipt says it was not stored.
            Statement insert(db, "INSERT INTO runs (inputs_hash, name, score, misses, ticks, submitted_at, replay, rules, day)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (inputs_hash) DO NOTHING");
            insert.bind(1, run.inputsHash).bind(2, run.name).bind(3, run.score).bind(4, run.misses)
                .bind(5, run.ticks).bind(6, run.date).blob(7, run.replay).bind(8, run.rules).bind(9, run.day).step();
            receipts[i].stored = sqlite3_changes(db) == 1;
        }
        // All the inserts come first, so the ranks and counts read next see the whole batch.
        // counts is shared across the batch, so each table is counted once.
        const TableReader tables = reader();
        TableCounts counts;
        for (size_t i = 0; i < runs.size(); i++) {
            {
                // Read back by inputs_hash: for a duplicate this is the run stored earlier, with
                // its own id, name and score.
                Statement existing(db, (std::string("SELECT ") + rowColumns + " FROM runs WHERE inputs_hash = ?").c_str());
                existing.bind(1, runs[i].inputsHash);
                if (!existing.step()) throw StoreFault("sqlite: the run vanished within its own transaction");
                receipts[i].run = readRow(existing);
            }
            placeRun(tables, receipts[i].run, counts);
        }
        exec("COMMIT");
        // Committed into a file nobody will open again is not kept.
        check();
        return receipts;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// readTable's several queries all run under one hold of the mutex.
Table SqliteStore::table(const TableQuery& query) {
    std::lock_guard lock(mutex);
    return readTable(reader(), query);
}

std::optional<RunRow> SqliteStore::run(int64_t id) {
    std::lock_guard lock(mutex);
    Statement s(db, (std::string("SELECT ") + rowColumns + " FROM runs WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    RunRow row = readRow(s);
    TableCounts counts;
    // A fresh counts is enough here, since one run needs each count only once.
    placeRun(reader(), row, counts);
    return row;
}

std::optional<std::string> SqliteStore::replay(int64_t id) {
    std::lock_guard lock(mutex);
    Statement s(db, "SELECT replay FROM runs WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    // A NULL replay comes back as an empty string, not nullopt.
    return s.text(0);
}

void SqliteStore::ping() {
    std::lock_guard lock(mutex);
    check();
}

std::string SqliteStore::integrity() {
    std::lock_guard lock(mutex);
    Statement s(db, "PRAGMA integrity_check");
    std::string result;
    while (s.step()) result += (result.empty() ? "" : "; ") + s.text(0);
    return result;
}
