// Keeping the runs a session played: a run that has ended is written as a
// replay file and handed to the platform to keep as the last run, and as the
// best run when it made the best score or equalled it.
#pragma once
#include "game/session.h"
#include "replay/file.h"

// The replay of a run as this build writes it: this build's rules, version and
// data files, dated `date`.
Replay replayOf(const Run& run, int64_t date);

// After each pass, and once more after the session ends: keeps a run that has
// ended since the last call.
void keepEndedRun(Session& session);
