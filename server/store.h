// Where ranked runs are kept: one small set of operations, two engines. SQLite
// (one file, the default) for a single server; PostgreSQL for several servers
// that share one table. The engine is chosen once, at start, by the database
// setting; each engine creates and migrates its own schema (docs/leaderboard.md).
#pragma once
#include "postgres.h"
#include "run.h"
#include "sqlite.h"

#include <memory>
#include <variant>

struct Store {
    std::variant<std::unique_ptr<SqliteStore>, std::unique_ptr<PostgresStore>> engine;

    // sqlite:PATH or postgresql://... (postgres://... too). Throws
    // std::runtime_error when the setting names neither or the schema cannot be made.
    static Store open(const std::string& database);

    template <typename F>
    auto with(F f) { return std::visit([&](auto& s) { return f(*s); }, engine); }

    Receipt add(const NewRun& run) { return with([&](auto& s) { return s.add(run); }); }
    std::vector<RunRow> top(int n) { return with([&](auto& s) { return s.top(n); }); }
    std::optional<RunRow> run(int64_t id) { return with([&](auto& s) { return s.run(id); }); }
    std::optional<std::string> replay(int64_t id) { return with([&](auto& s) { return s.replay(id); }); }
    void ping() { with([](auto& s) { s.ping(); }); }
    const char* name() const { return engine.index() == 0 ? "sqlite" : "postgresql"; }
};
