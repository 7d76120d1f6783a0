// A run: everything the world consumed from a run's start (B that leaves the
// credits, or B that restarts after GAME OVER) to GAME OVER or the player
// quitting, and the checks that playing it again must meet. The session notes
// it as it plays; the replay code keeps it as a file and plays it back.
#pragma once
#include "game/world.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the world is when a run starts. Most of it follows from the tick count
// and the number of random draws since the program started (the terrain, the
// scrolls, the figures' frames, the message timer, the generator), or is a new
// game's; the carried fields depend on how the player played before, each
// checked against the values a real game can reach.
struct RunStart {
    uint32_t tick = 0;   // tickCount
    uint64_t draws = 0;  // random numbers drawn since the program started
    int16_t standX = 200;  // where the last tick stood the skier before the slope pulled him
    bool paused = false;
    Carried carried;
    uint32_t hash = 0;  // the state hash of the world at its start

    // The start of a run in this world, begun in this pause state.
    static RunStart of(const World& world, bool paused);

    bool operator==(const RunStart&) const = default;
};

// Puts `world` in the state `start` describes (a replay's, already checked by
// its reader): the rules at their new-game values, no presents, the terrain,
// scrolls, figures and generator as `start.tick` ticks and `start.draws` draws
// leave them, the skier standing where he stood, and the carried fields as
// recorded. The pause is the session's.
void rebuildStart(World& world, const RunStart& start);

// Something the player did between two ticks that changes no tick but shows:
// before tick `tick` of the run (0 before the first).
struct RunEvent {
    enum Kind : uint8_t { pauseKey, focusLost, kindCount };
    uint32_t tick;
    Kind kind;

    bool operator==(const RunEvent&) const = default;
};

struct Run {
    enum Ending : uint8_t { gameOver, quit, endingCount };

    static constexpr int checkpointTicks = 20;               // a state hash every this many ticks
    static constexpr uint32_t largestTicks = 2 * 3600 * 20;  // two hours of play
    static constexpr size_t largestEvents = 100000;

    RunStart start;
    std::vector<int8_t> steer;  // -1, 0 or +1, what each tick of the run read
    std::vector<RunEvent> events;
    std::vector<uint32_t> checkpoints;  // after ticks 20, 40, ... of the run, then after its last

    // How it ended
    int32_t score = 0;
    int32_t misses = 0;
    Ending ending = quit;

    uint32_t ticks() const { return uint32_t(steer.size()); }

    bool operator==(const Run&) const = default;
};

// A run that has ended, until it is kept.
struct EndedRun {
    Run run;
    bool best = false;      // it made the best score, or equalled it
    int64_t startedAt = 0;  // seconds since 1970-01-01 UTC
    uint32_t day = 0;       // a day's run: its day

    bool operator==(const EndedRun&) const = default;
};

// The run a session is playing, noted where the player's inputs enter the world.
struct RunRecording {
    bool on = true;        // off while a replay is watched
    bool playing = false;  // between a run's start and its end
    int64_t startedAt = 0;
    uint32_t day = 0;  // the runs are today's runs of this day
    Run run;
    // The last run that ended and is not kept yet: a new run may start in the
    // very pass that ended it (B held through GAME OVER).
    std::optional<EndedRun> ended;

    void start(const World& world, bool paused);  // the pass in which B starts a run
    void tick(const World& world, int8_t steer);  // after each tick, with the steering it read
    void event(RunEvent::Kind kind);
    void finish(const World& world, Run::Ending ending, int32_t bestScore);

    bool operator==(const RunRecording&) const = default;
};
