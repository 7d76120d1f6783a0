// What the server asks of the game: play a submitted run again and say what it
// makes. The server never trusts a number a client sends; it ranks only what a
// run plays to when the game's own code plays it again.
#pragma once
#include "game/rules.h"

#include <cstdint>
#include <string>
#include <string_view>

// The most one verification may cost. A run longer than two hours of play is
// refused before it is played, and a run whose playing takes more CPU time than
// its share is stopped and refused, so one run can never hold a worker for long.
struct Budget {
    static constexpr uint32_t ticksPerSecond = 20;  // the game's 50 ms tick
    uint32_t maxTicks = 2 * 60 * 60 * ticksPerSecond;
    double cpuSeconds = 5.0;
};

// The rules version whose runs the table ranks: the game's own, the only one
// its verifier plays. A run is stored with the rules it was played under, and
// runs of other versions stay stored and downloadable but off the table.
constexpr uint16_t rulesRanked = rulesVersion;

struct Verdict {
    bool ok = false;
    uint16_t rules = rulesRanked;  // the rules version the run was played under
    int32_t score = 0;
    int32_t misses = 0;
    uint32_t ticks = 0;
    // A day's run: its day (days since 1970-01-01 UTC), whose start it starts
    // at; 0 for any other run. Whether the day still takes runs is the
    // server's to say, by its clock.
    uint32_t day = 0;
    std::string reason;  // why the run was refused: one line, shown to the client
    // The bytes that define the run, its start and its inputs, and nothing a
    // sender may vary freely (the date, the claimed result): the same run sent
    // twice has the same `inputs`, and the server keeps it once.
    std::string inputs;
};

// One verification. It may run on several threads at once, so it keeps its game
// in local values and shares nothing that changes.
using Verifier = Verdict (*)(std::string_view file, const Budget& budget);

// The CPU time the calling thread has used, in seconds: what a verifier checks
// its budget against while it plays.
double threadCpuSeconds();

// The game's own verifier (verify.cpp), for the real server.
Verdict verifyRun(std::string_view file, const Budget& budget);
