// The tables a run ranks in, read the same way from both engines.
//
// The all-time table ranks every run of a rules version. A day's table ranks
// the runs of that day (those whose replay names it, started at its start),
// each name once, by its best run there. Both put their entries in order of
// score, and of equal scores the one stored first ranks higher; an entry's
// rank is one more than the entries before it, and the table's count is its
// entries. A day's run is in both.
//
// The SQL is here once, for both engines, with plain ? placeholders taken in
// order (PostgreSQL's $1, $2... are made by `numbered`); every parameter is a
// whole number. Each statement walks an index (schema.h) from where it starts
// and stops as soon as it has its rows, but the counts, which read the index
// of the whole table (docs/leaderboard.md has their cost).
#pragma once
#include "run.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TableQuery {
    uint16_t rules = 1;
    uint32_t day = 0;    // 0: the all-time table; else that day's
    int n = 10;          // the top n, or n on either side of `around`
    int64_t around = 0;  // 0: from the top; else the entries ranked within n of this run
};

struct Table {
    enum Status : uint8_t { found, noSuchRun, notRanked };
    Status status = found;  // noSuchRun, notRanked: `around` is no run, or no entry of this table
    std::vector<RunRow> runs;
    int64_t count = 0;
};

// What an engine gives the tables: a query's rows (in RunRow's columns,
// `rowColumns`), or the one number it answers.
struct TableReader {
    using Args = std::vector<int64_t>;
    std::function<std::vector<RunRow>(const std::string& sql, const Args& args)> rows;
    std::function<int64_t(const std::string& sql, const Args& args)> number;
};

// The columns every query of rows selects, in the order each engine's readRow takes them.
inline constexpr const char* rowColumns = "id, name, score, misses, ticks, submitted_at, rules, day";

Table readTable(const TableReader& db, const TableQuery& q);

// A day as answers name it: its date (2026-12-17), or "day N" for one no date
// names (past the year 9999, where a replay's header may still point).
std::string dayShown(uint32_t day);

// The counts of the tables placeRun has looked at, by rules version and day
// (0: all-time), kept for the runs of one transaction.
using TableCounts = std::map<std::pair<uint16_t, uint32_t>, int64_t>;

// Fills `run`'s rank, of and, for a day's run, dailyRank, dailyOf and dailyBest.
void placeRun(const TableReader& db, RunRow& run, TableCounts& counts);

// The statements that read the top of a day's table (parameters rules, day,
// n) and count it (rules, day): for a look at their plans.
std::string dailyTopSql();
std::string dailyCountSql();

// `sql` with its ?s numbered as PostgreSQL's placeholders, $1, $2...
std::string numbered(const std::string& sql);
