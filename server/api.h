// The leaderboard's HTTP API (docs/leaderboard.md):
//   POST /api/runs?name=NAME      the replay file as the body: a receipt, or why not
//   GET  /api/top?n=N             the best N runs (10 unless asked, at most 100)
//   GET  /api/runs/ID             one run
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

struct Api {
    const Config& config;
    Store& store;
    VerifyPool& pool;
    RateLimit& rateLimit;

    // Puts the routes, the error answers and the limits on `http`.
    void mount(httplib::Server& http);
};
