// Where ranked runs are kept: one small set of operations, two engines. SQLite
// (one file, the default) for a single server; PostgreSQL for several servers
// that share one table. The engine is chosen once, at start, by the database
// setting; each engine creates and migrates its own schema (docs/leaderboard.md).
#pragma once
#include "postgres.h"
#include "run.h"
#include "sqlite.h"

#include <future>
#include <memory>
#include <mutex>
#include <variant>

// Runs that reach the store while a transaction is committing wait for it and
// then go in together, in one transaction: one sync to disk for many runs.
// Each caller still gets its receipt only after the commit that holds its run.
struct GroupCommit {
    std::mutex mutex;
    struct Pending {
        NewRun run;
        std::promise<Receipt> receipt;
    };
    std::vector<Pending> line;
    bool committing = false;
};

struct Store {
    std::variant<std::unique_ptr<SqliteStore>, std::unique_ptr<PostgresStore>> engine;
    std::unique_ptr<GroupCommit> group = std::make_unique<GroupCommit>();

    // sqlite:PATH or postgresql://... (postgres://... too). Throws
    // std::runtime_error when the setting names neither or the schema cannot be made.
    static Store open(const std::string& database);

    template <typename F>
    auto with(F f) { return std::visit([&](auto& s) { return f(*s); }, engine); }

    // Stores the run with the others that come meanwhile (GroupCommit); its
    // receipt once they have committed. Throws StoreDown or StoreFault.
    Receipt add(const NewRun& run);
    Table table(const TableQuery& query) { return with([&](auto& s) { return s.table(query); }); }
    std::optional<RunRow> run(int64_t id) { return with([&](auto& s) { return s.run(id); }); }
    std::optional<std::string> replay(int64_t id) { return with([&](auto& s) { return s.replay(id); }); }
    void ping() { with([](auto& s) { s.ping(); }); }
    const char* name() const { return engine.index() == 0 ? "sqlite" : "postgresql"; }
};
