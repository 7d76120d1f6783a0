// A run carried inside a link: the replay without its state hashes, which are
// most of a long run's bytes and follow from the rest. Opening the link plays
// the run from its start to make them again, so the file it opens as is the
// run's own file, byte for byte. A link carries no proof of how the run went:
// one whose steering was changed opens as the run that steering makes, if it
// ends as the link says (a leaderboard plays every run again anyway).
#pragma once
#include "replay/file.h"

#include <cstdint>
#include <string>
#include <vector>

// The link's bytes: a version, the header's rules, day, date, data hash and
// game version, then the body without its state hashes, zlib-compressed.
std::vector<uint8_t> linkOfReplay(const Replay& replay);

// The run a link carries, its state hashes made again by playing it; "" when
// it plays as the link says, else why not (as a file's reader says it).
std::string replayOfLink(const uint8_t* data, size_t size, Replay& replay);

// A file that holds a replay or what a link carries (the page writes a shared
// run's link as a file to watch it), read as either.
std::string readReplayOrLinkFile(const std::string& path, Replay& replay);
