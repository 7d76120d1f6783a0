// The leaderboard's HTTP API (docs/leaderboard.md):
//   POST /api/runs?name=NAME      the replay file as the body: a receipt, or why not
//   GET  /api/top?n=N             the best N runs (10 unless asked, at most 100), and their count
//   GET  /api/top?around=ID&n=N   the runs ranked within N of run ID
//   GET  /api/daily/DAY?n=N       a day's table (DAY 2026-12-17), each name's best run;
//   GET  /api/daily?n=N           today's (UTC); both take around=ID too
//   GET  /api/runs/ID             one run, with its places
//   GET  /api/runs/ID/replay      its replay file
//   GET  /api/health              whether the server and its database answer
// Every answer but a replay is JSON; an error is {"error": "why"}.
#pragma once
#include "config.h"
#include "names.h"
#include "ratelimit.h"
#include "pool.h"
#include "store.h"

namespace httplib {
class Server;
}

// The largest replay file a client may send; the game writes far smaller ones.
constexpr size_t maxReplayBytes = 64 * 1024;

// A day's runs are taken while the day lasts and for this long after it
// (UTC), so that a run begun before midnight, or sent later, still counts.
constexpr int64_t dayGraceSeconds = 24 * 60 * 60;

// The server's clock, in seconds since 1970-01-01 UTC: the system's, or a
// test's own, so that a day's end can be tested to the second without waiting.
using UnixClock = int64_t (*)();
int64_t systemClock();

struct Api {
    const Config& config;
    Store& store;
    VerifyPool& pool;
    RateLimit& rateLimit;
    UnixClock now = systemClock;  // dates runs, says which day is today and which have ended

    // Puts the routes, the error answers and the limits on `http`.
    void mount(httplib::Server& http);
};
