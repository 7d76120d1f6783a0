// The embedded engine: one SQLite file in write-ahead-log mode. One connection
// serves every thread in turn; a write is one transaction, synced to disk
// before its receipt goes out.
#pragma once
#include "run.h"

#include <mutex>
#include <string>

struct sqlite3;

struct SqliteStore {
    explicit SqliteStore(const std::string& path);  // opens or creates, then migrates
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Receipt add(const NewRun& run);
    std::vector<RunRow> top(int n);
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
    int64_t rankOf(int64_t id, int32_t score);
};
