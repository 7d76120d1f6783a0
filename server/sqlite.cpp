#include "sqlite.h"

#include "schema.h"

#include <sqlite3.h>

namespace {

// A prepared statement that finalizes itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;

    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw StoreDown(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, int64_t v) { sqlite3_bind_int64(stmt, i, v); return *this; }
    Statement& bind(int i, const std::string& v) {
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
        throw StoreDown(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
    int64_t integer(int col) { return sqlite3_column_int64(stmt, col); }
    std::string text(int col) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt, col))) : std::string();
    }
};

constexpr const char* rowColumns = "id, name, score, misses, ticks, submitted_at";

RunRow readRow(Statement& s) {
    RunRow r;
    r.id = s.integer(0);
    r.name = s.text(1);
    r.score = int32_t(s.integer(2));
    r.misses = int32_t(s.integer(3));
    r.ticks = uint32_t(s.integer(4));
    r.date = s.text(5);
    return r;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path + ": " + why);
    }
    try {
        // Another process (a second server, the sqlite3 shell) may hold the
        // file for a moment: wait for it rather than fail.
        sqlite3_busy_timeout(db, 5000);
        exec("PRAGMA journal_mode = WAL");
        // A receipt promises the run is kept: each commit reaches the disk first.
        exec("PRAGMA synchronous = FULL");
        migrate();
    } catch (const std::exception& e) {
        sqlite3_close(db);
        throw std::runtime_error(path + ": " + e.what());
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(db); }

void SqliteStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreDown("sqlite: " + why);
    }
}

void SqliteStore::migrate() {
    exec("BEGIN IMMEDIATE");
    try {
        exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        Statement current(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        current.step();
        const int64_t have = current.integer(0);
        const int64_t known = int64_t(std::size(schemaSteps));
        if (have > known) throw std::runtime_error("the database's schema (version " + std::to_string(have) +
                                                   ") is newer than this server's (" + std::to_string(known) + ")");
        for (int64_t v = have; v < known; v++) {
            exec(schemaStep(schemaSteps[v], "INTEGER PRIMARY KEY AUTOINCREMENT", "BLOB").c_str());
            Statement(db, "INSERT INTO schema_version (version) VALUES (?)").bind(1, v + 1).step();
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int64_t SqliteStore::rankOf(int64_t id, int32_t score) {
    Statement s(db, "SELECT COUNT(*) FROM runs WHERE score > ?1 OR (score = ?1 AND id < ?2)");
    s.bind(1, score).bind(2, id).step();
    return s.integer(0) + 1;
}

Receipt SqliteStore::add(const NewRun& run) {
    std::lock_guard lock(mutex);
    exec("BEGIN IMMEDIATE");
    try {
        Receipt receipt;
        Statement insert(db, "INSERT INTO runs (inputs_hash, name, score, misses, ticks, submitted_at, replay)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (inputs_hash) DO NOTHING");
        insert.bind(1, run.inputsHash).bind(2, run.name).bind(3, run.score).bind(4, run.misses)
            .bind(5, run.ticks).bind(6, run.date).blob(7, run.replay).step();
        receipt.stored = sqlite3_changes(db) == 1;
        Statement existing(db, (std::string("SELECT ") + rowColumns + " FROM runs WHERE inputs_hash = ?").c_str());
        existing.bind(1, run.inputsHash);
        if (!existing.step()) throw StoreDown("sqlite: the run vanished within its own transaction");
        receipt.run = readRow(existing);
        receipt.run.rank = rankOf(receipt.run.id, receipt.run.score);
        exec("COMMIT");
        return receipt;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<RunRow> SqliteStore::top(int n) {
    std::lock_guard lock(mutex);
    Statement s(db, (std::string("SELECT ") + rowColumns + " FROM runs ORDER BY score DESC, id LIMIT ?").c_str());
    s.bind(1, n);
    std::vector<RunRow> rows;
    while (s.step()) {
        rows.push_back(readRow(s));
        rows.back().rank = int64_t(rows.size());
    }
    return rows;
}

std::optional<RunRow> SqliteStore::run(int64_t id) {
    std::lock_guard lock(mutex);
    Statement s(db, (std::string("SELECT ") + rowColumns + " FROM runs WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    RunRow row = readRow(s);
    row.rank = rankOf(row.id, row.score);
    return row;
}

std::optional<std::string> SqliteStore::replay(int64_t id) {
    std::lock_guard lock(mutex);
    Statement s(db, "SELECT replay FROM runs WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void SqliteStore::ping() {
    std::lock_guard lock(mutex);
    Statement(db, "SELECT 1 FROM schema_version LIMIT 1").step();
}

std::string SqliteStore::integrity() {
    std::lock_guard lock(mutex);
    Statement s(db, "PRAGMA integrity_check");
    std::string result;
    while (s.step()) result += (result.empty() ? "" : "; ") + s.text(0);
    return result;
}
