// Replays checked headless as fast as the machine goes: each file read, matched
// to this game, played from its start through every state hash to its end.
#pragma once
#include <string>
#include <vector>

// One line per file on stdout, "FILE: score 001600, 5 misses, 1234 ticks, OK" or
// "FILE: <what is wrong>"; returns the number of files that failed. The game's
// objects must exist (the tick animates them); nothing is drawn.
int verifyReplayFiles(const std::vector<std::string>& files);
