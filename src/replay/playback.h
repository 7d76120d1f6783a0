// Plays a replay into a world tick by tick: its start rebuilt, each tick fed the
// steering it read then, the pauses applied between ticks, and every state hash
// checked as it comes. A run that goes another way stops at the first difference.
#pragma once
#include "game/world.h"
#include "replay/file.h"

#include <string>

struct ReplayPlayback {
    const Replay* replay = nullptr;
    uint32_t played = 0;  // ticks of the run played so far
    size_t nextEvent = 0;
    bool paused = false;  // as the run's pauses leave it
    bool heedPauses = true;  // false for a ghost, which ticks when its player does
    std::string trouble;  // the first check missed, else ""

    // Rebuilds the run's start in world; false, with trouble, when it is not the recorded one.
    bool begin(World& world, const Replay& r);
    bool done() const { return played == replay->ticks(); }
    // The pauses before the next tick, the tick and its checks; false, with trouble,
    // at the first difference.
    bool step(World& world);
    // After the last tick: the pauses after it, and the score, misses and ending.
    bool finish(World& world);

    bool operator==(const ReplayPlayback&) const = default;
};

// The whole run, headless, in a world of its own: "" when it plays back exactly,
// else what differs.
std::string verifyReplay(const Replay& r);
