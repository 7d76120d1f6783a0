// A replay: a run (game/run.h) and where it came from, as a file. The bytes are
// laid out in docs/replay.md; a file is input from outside, so reading refuses
// anything a real game cannot have written with one line that says what is wrong.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules.h"
#include "game/run.h"

struct Replay : Run {
    static constexpr uint16_t formatVersion = 2;  // format 1 is still read
    static constexpr size_t largestFile = 1 << 20;  // compressed or not

    // The header. Only the rules version decides whether a build plays the run;
    // the rest says where it came from.
    uint16_t rules = rulesVersion;
    std::string gameVersion;  // at most 15 characters
    std::array<uint8_t, 8> dataHash{};
    uint16_t tickMs = 50;
    int64_t date = 0;  // the run's start, seconds since 1970-01-01 UTC
    uint32_t day = 0;  // a day's run: its day, counted from 1970-01-01 UTC; 0 for any other run

    bool operator==(const Replay&) const = default;
};

// The file's bytes.
std::vector<uint8_t> writeReplay(const Replay& replay);
// The body before it is compressed: the start, the ticks' inputs and the checks;
// and read back into the run's part of `replay` ("" or what is wrong), with its
// state hashes or, for a body cut before them, without.
std::vector<uint8_t> replayBody(const Replay& replay);
std::string readReplayBody(const uint8_t* data, size_t size, Replay& replay, bool withChecks = true);

constexpr const char* notAReplay = "not a SNOWTREK replay";

// Reads a replay from `size` bytes; "" when it is whole, recorded under this
// build's rules and could come from a real game, else the reason in one line
// ("recorded under rules 2, this game plays rules 1"). Never reads or allocates
// more than the size caps above allow.
std::string readReplay(const uint8_t* data, size_t size, Replay& replay);

// Reads the file at `path` the same way; the reason names no path.
std::string readReplayFile(const std::string& path, Replay& replay);
// The bytes of the file at `path`, at most one more than a replay's largest; or why not.
std::string replayFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// The reason a start state or an ending no real game can reach is refused, or "".
std::string replayReachable(const Replay& replay);
