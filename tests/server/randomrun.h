// Valid runs made by random play, for the tests of the real server: each starts
// where a run the game recorded starts, steers at random, and is recorded as the
// game records its runs (a state hash every 20 ticks and at the end).
#pragma once
#include "replay/file.h"

#include <cstdint>
#include <string>

struct RandomRuns {
    Replay seed;

    // Records one run of the real game headless (tests/golden/replay.script
    // through snowtrek-replay) into `dir` and takes its start; "" or what failed.
    std::string record(const std::string& dir);
    // Run number `n`: at most `maxTicks` ticks, to GAME OVER or a quit.
    Replay make(uint32_t n, uint32_t maxTicks) const;
    // The same runs as `day`'s runs: from the day's start, the day in their header.
    RandomRuns ofDay(uint32_t day) const;
};

std::string fileOf(const Replay& r);
