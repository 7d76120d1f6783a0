// The game records every run it plays, from the B that starts it to GAME OVER or
// quitting, and hands the finished replay to the platform to keep as the last
// run, and as the best run when no run has scored more. One recorder per thread,
// like the platform's fake: a thread plays one game at a time.
#pragma once
#include "game/game.h"
#include "game/replayfile.h"

struct Recorder {
    bool enabled = true;  // off while a replay is played back
    bool recording = false;
    Replay run;

    void start(const Game& game);  // the pass in which B starts a run
    void tick(const Game& game);   // after each tick
    void event(ReplayEvent::Kind kind);
    void finish(const Game& game, Replay::Ending ending);
};

extern thread_local Recorder recorder;
