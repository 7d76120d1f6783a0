// A player's session: the world, and what playing it adds around it (the
// clock, the pause, the screen flow's waiting B, quitting, the best score and
// what is shown beside the picture, and the run being recorded). The tick
// touches only the world; the session feeds it the player's steering and
// notes the run where those inputs enter.
#pragma once
#include "backend/backend.h"
#include "game/run.h"
#include "game/world.h"
#include "replay/race.h"

#include <cstdint>
#include <optional>

// What the player was last shown beside the picture, so it is shown again only
// when it changes; the best starts unshown so the first pass shows it.
struct ShownStatus {
    StatusShown status{false, -1, {}, 0, {}};
    bool overSeen = false;

    bool operator==(const ShownStatus&) const = default;
};

struct Session : World {
    int16_t steer = 0;           // what the controls asked of the next ticks
    bool paused = false;
    bool advanceArmed = false;   // a B press on a title screen waits for buttonDelay
    bool quitRequested = false;  // the loop ends after the pass that sets it
    uint32_t nextTickTime = 0;   // the platform's clock, in ms

    int32_t bestScore = 0;
    ShownStatus shown;

    RunRecording recording;

    // Where every run of the session starts, when not where the player left the
    // title screens: today's run, or a race's first ghost. A day's runs carry it.
    std::optional<RunStart> startAt;
    uint32_t day = 0;
    Race race;

    // A run begins (B leaves the credits, or restarts): it is recorded from here,
    // and the ghosts of a race start with it.
    void startRun();
    // Today's run of `day` in every run of the session, or a race (with a ghost).
    void playDay(uint32_t day);
    void playRace(Race race);
    // B after GAME OVER: a new game, and a new run.
    void startNewGame();

    bool operator==(const Session&) const = default;
};

// Runs every tick that is due at `now` (none while paused), each fed the
// steering and noted in the run, and says whether a frame should be shown.
// When none is due it sleeps 1 ms.
bool runFrame(Session& session, uint32_t now);
