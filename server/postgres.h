// The shared engine: PostgreSQL, for several servers that rank into one table.
// Connections are kept in a small pool; one that fails is dropped, and the next
// request connects afresh, so a database that comes back is used again without
// a restart of the server.
#pragma once
#include "run.h"
#include "tables.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct PostgresConnection;  // a pqxx::connection (postgres.cpp)

struct PostgresStore {
    explicit PostgresStore(const std::string& url);  // connects once, then migrates
    ~PostgresStore();
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    std::vector<Receipt> addAll(const std::vector<NewRun>& runs);  // one transaction
    Table table(const TableQuery& query);
    std::optional<RunRow> run(int64_t id);
    std::optional<std::string> replay(int64_t id);
    void ping();

private:
    std::string url;
    std::mutex mutex;
    std::vector<std::unique_ptr<PostgresConnection>> idle;

    // Runs `work` on a pooled connection; a failure drops that connection and
    // becomes StoreDown.
    template <typename F>
    auto withConnection(F work);
    void migrate();
};
