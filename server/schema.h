// The leaderboard's schema, one step per version, for both engines. A database
// records the steps it has taken in schema_version; a server takes the steps
// its database lacks, in order, in one transaction. A new version appends a
// step and never edits an old one. Where the engines' SQL differs, a step says
// {id} (the key that numbers runs as they come) and {bytes} (a replay file).
#pragma once
#include <string>

inline constexpr const char* schemaSteps[] = {
    // 1: the runs and their replays
    "CREATE TABLE runs ("
    "  id {id},"
    "  inputs_hash TEXT NOT NULL UNIQUE,"
    "  name TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  misses INTEGER NOT NULL,"
    "  ticks INTEGER NOT NULL,"
    "  submitted_at TEXT NOT NULL,"
    "  replay {bytes} NOT NULL);"
    "CREATE INDEX runs_by_rank ON runs (score DESC, id);",
    // 2: each run's rules version; the table ranks the runs of one version.
    // Every run stored before is of rules 1.
    "ALTER TABLE runs ADD COLUMN rules INTEGER NOT NULL DEFAULT 1;"
    "DROP INDEX runs_by_rank;"
    "CREATE INDEX runs_by_rank ON runs (rules, score DESC, id);",
    // 3: the day of a day's run (0 for any other run; every run stored before
    // is one). A day's table is read in rank order through runs_by_day, each
    // run kept only when it is its name's best, which runs_by_day_name finds
    // in one step (and counts the day's names without reading the table);
    // the names in runs_by_day count the names before a run without it too.
    "ALTER TABLE runs ADD COLUMN day INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX runs_by_day ON runs (rules, day, score DESC, id, name);"
    "CREATE INDEX runs_by_day_name ON runs (rules, day, name, score DESC, id);",
};

// A step in one engine's words.
inline std::string schemaStep(const char* step, const std::string& id, const std::string& bytes) {
    std::string sql = step;
    for (const auto& [word, with] : {std::pair{std::string("{id}"), id}, std::pair{std::string("{bytes}"), bytes}})
        for (size_t at; (at = sql.find(word)) != std::string::npos;) sql.replace(at, word.size(), with);
    return sql;
}
