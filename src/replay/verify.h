// Replays checked headless as fast as the machine goes: each file read, its
// rules matched to this game's, played from its start through every state hash
// to its end.
#pragma once
#include "replay/file.h"

#include <string>
#include <vector>

// One line per file on stdout, "FILE: <origin>: score 001600, 5 misses, 1234
// ticks, GAME OVER, OK" or "FILE: <what is wrong>"; returns the number of files
// that failed.
// The tables must be built; nothing is drawn and no data file is read.
int verifyReplayFiles(const std::vector<std::string>& files);

// The file a replay is named by: "best", "last" and "daily" are the kept runs
// (unless a file of that name is here), anything else a file's path.
std::string replayFileNamed(const std::string& name);

// Where a run comes from, for people: "rules 1, SNOWTREK 1.0, data
// 5f1c0a33aa3d12bc, 2026-12-17 14:32 UTC", and for a day's run ", today's run
// of 2026-12-17". Only the rules decide whether it plays.
std::string replayOrigin(const Replay& replay);
