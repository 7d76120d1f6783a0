// The game records every run it plays, from the B that starts it to GAME OVER or
// quitting, and hands the finished replay to the platform to keep as the last
// run, and as the best run when no run has scored more.
#pragma once
#include "game/replayfile.h"

struct Recorder {
    bool enabled = true;  // off while a replay is watched
    bool recording = false;
    Replay run;

    void start();  // the pass in which B starts a run
    void tick();   // after each tick
    void event(ReplayEvent::Kind kind);
    void finish(Replay::Ending ending);
};

extern Recorder recorder;
