// A recorded run: everything the simulation consumed from a run's start (B that
// leaves the credits, or B that restarts after GAME OVER) to GAME OVER or the
// player quitting, and the checks that playing it again must meet. The bytes are
// laid out in docs/replay.md; a file is input from outside, so reading refuses
// anything a real game cannot have written with one line that says what is wrong.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the game is when its run starts. Most of it follows from the tick count
// and the number of random draws since the program started (the terrain, the
// scrolls, the figures' frames, the message timer, the generator); these are the
// rest, which depend on how the player played before, each checked against the
// values a real game can reach.
struct ReplayStart {
    uint32_t tick = 0;   // tickCount
    uint64_t draws = 0;  // random numbers drawn since the program started
    int16_t playerX = 200;
    int16_t standX = 200;  // where the last tick stood the skier before the slope pulled him
    uint32_t handAngle = 0;
    int16_t handSpeed = 40;
    uint16_t buttonDelay = 0;
    bool paused = false;
    uint16_t messageIndex = 0;
    uint16_t gotItTimer = 0;
    int16_t gotItX = 0, gotItY = 0;
    uint16_t missedTimer = 0;
    int16_t missedX = 0, missedY = 0;
    uint32_t hash = 0;  // the state hash of the game at its start
};

// Something the player did between two ticks that changes no tick but shows:
// before tick `tick` of the run (0 before the first).
struct ReplayEvent {
    enum Kind : uint8_t { pauseKey, focusLost, kindCount };
    uint32_t tick;
    Kind kind;
};

struct Replay {
    enum Ending : uint8_t { gameOver, quit, endingCount };

    static constexpr uint16_t formatVersion = 1;
    static constexpr int checkpointTicks = 20;               // a state hash every this many ticks
    static constexpr uint32_t largestTicks = 2 * 3600 * 20;  // two hours of play
    static constexpr size_t largestEvents = 100000;
    static constexpr size_t largestFile = 1 << 20;  // compressed or not

    // The header
    std::string gameVersion;  // at most 15 characters
    std::array<uint8_t, 8> dataHash{};
    uint16_t tickMs = 50;
    int64_t date = 0;  // the run's start, seconds since 1970-01-01 UTC

    ReplayStart start;
    std::vector<int8_t> steer;  // -1, 0 or +1, what each tick of the run read
    std::vector<ReplayEvent> events;
    std::vector<uint32_t> checkpoints;  // after ticks 20, 40, ... of the run, then after its last

    // How it ended
    int32_t score = 0;
    int32_t misses = 0;
    Ending ending = quit;

    uint32_t ticks() const { return uint32_t(steer.size()); }
};

// The file's bytes.
std::vector<uint8_t> writeReplay(const Replay& replay);
// The body before it is compressed: the start, the ticks' inputs and the checks.
std::vector<uint8_t> replayBody(const Replay& replay);

// Reads a replay from `size` bytes; "" when it is whole and could come from a
// real game, else the reason in one line. Never reads or allocates more than the
// size caps above allow.
std::string readReplay(const uint8_t* data, size_t size, Replay& replay);

// Reads the file at `path` the same way; the reason names no path.
std::string readReplayFile(const std::string& path, Replay& replay);

// "" when this build can play the replay: the same game version, data files and
// tick length; else the reason ("recorded with SNOWTREK 1.0 on other data files").
std::string replayFitsThisGame(const Replay& replay);

// The reason a start state or an ending no real game can reach is refused, or "".
std::string replayReachable(const Replay& replay);
