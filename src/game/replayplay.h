// Plays a replay into a game tick by tick: its start rebuilt, each tick fed the
// steering it read then, the pauses applied between ticks, and every state hash
// checked as it comes. A run that goes another way stops at the first difference.
#pragma once
#include "game/game.h"
#include "game/replayfile.h"

#include <string>

struct ReplayPlayback {
    const Replay* replay = nullptr;
    uint32_t played = 0;  // ticks of the run played so far
    size_t nextEvent = 0;
    std::string trouble;  // the first check missed, else ""

    // Rebuilds the run's start in game; false, with trouble, when it is not the recorded one.
    bool begin(Game& game, const Replay& r);
    bool done() const { return played == replay->ticks(); }
    // The pauses before the next tick, the tick and its checks; false, with trouble,
    // at the first difference.
    bool step(Game& game);
    // After the last tick: the pauses after it, and the score, misses and ending.
    bool finish(Game& game);
};

// The whole run, headless, in a game of its own: "" when it plays back exactly,
// else what differs.
std::string verifyReplay(const Replay& r);
