// The embedded engine: one SQLite file in write-ahead-log mode. One connection
// serves every thread in turn; a write is one transaction, synced to disk
// before its receipt goes out.
#pragma once
#include "run.h"
#include "tables.h"

#include <mutex>
#include <string>

struct sqlite3;

struct SqliteStore {
    explicit SqliteStore(const std::string& path);  // opens or creates, then migrates
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Stores the runs in one transaction: a receipt for each, in order, once
    // it has committed.
    std::vector<Receipt> addAll(const std::vector<NewRun>& runs);
    Table table(const TableQuery& query);
    std::optional<RunRow> run(int64_t id);
    std::optional<std::string> replay(int64_t id);
    void ping();
    // SQLite's own integrity check: "ok", or what it found.
    std::string integrity();

private:
    std::mutex mutex;
    sqlite3* db = nullptr;

    void exec(const char* sql);
    void migrate();
    TableReader reader();  // queries on this connection, for a caller that holds the mutex
    // Throws StoreFault when the file has moved or gone, or its table cannot be read.
    void check();
};
