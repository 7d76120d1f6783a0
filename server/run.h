// A ranked run as the store keeps it and the API shows it.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A verified run on its way into the table.
struct NewRun {
    std::string name;
    std::string inputsHash;  // hex SHA-256 of the run's inputs: one row per run
    int32_t score = 0;
    int32_t misses = 0;
    uint32_t ticks = 0;
    std::string date;        // UTC, 2026-12-24T18:00:00Z
    std::string replay;      // the file as it was sent, for anyone to watch
    uint16_t rules = 1;      // the rules version it was played under
    uint32_t day = 0;        // a day's run: its day (days since 1970-01-01 UTC); else 0
};

// A run in the table. Runs rank by score, and among equal scores the one
// stored first ranks higher. The all-time table ranks every run of a rules
// version; a day's table ranks each name's best run of that day (tables.h).
struct RunRow {
    int64_t id = 0;
    int64_t rank = 0;
    std::string name;
    int32_t score = 0;
    int32_t misses = 0;
    uint32_t ticks = 0;
    std::string date;
    uint16_t rules = 1;
    uint32_t day = 0;

    // Where one run stands, for its own page and its receipt (placeRun):
    // how many runs the all-time table ranks, and for a day's run its name's
    // place in the day's table, the names that table ranks, and the run that
    // holds the place (this one, unless the name has a better run that day).
    int64_t of = 0;
    int64_t dailyRank = 0;
    int64_t dailyOf = 0;
    int64_t dailyBest = 0;
};

struct Receipt {
    RunRow run;
    bool stored = false;  // false: the same run was already in the table
};

// The database cannot be reached or refused a write for now: the client is told
// to try again later (503), and the next request tries the database afresh.
struct StoreDown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database is there but not as it should be: its file moved, deleted or
// damaged, read-only, its table gone. Trying again will not help: the request
// is answered 500, the reason goes to the log and /api/health says ok: false.
struct StoreFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The highest number of runs one request may ask for.
constexpr int maxTop = 100;
