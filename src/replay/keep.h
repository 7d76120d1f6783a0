// Keeping the runs a session played: a run that has ended is written as a
// replay file and handed to the platform to keep as the last run, as the best
// run when it made the best score or equalled it, and a day's run as the
// daily run when it is the best of its day kept so far.
#pragma once
#include "game/session.h"
#include "replay/file.h"

// The replay of a run as this build writes it: this build's rules, version and
// data files, dated `date`, and `day`'s run when that is not 0.
Replay replayOf(const Run& run, int64_t date, uint32_t day = 0);

// After each pass, and once more after the session ends: keeps a run that has
// ended since the last call.
void keepEndedRun(Session& session);
