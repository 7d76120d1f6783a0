// A race against recorded runs: each ghost is a world of its own that plays its
// run's steering, one tick for each of the player's, from the run's own start.
// The player starts where the first ghost started, so the same presents fall for
// both; the ghosts change nothing of the player's world, and are only drawn.
#pragma once
#include "game/world.h"
#include "replay/file.h"
#include "replay/playback.h"

#include <cstddef>
#include <string>
#include <vector>

struct Ghost {
    std::string name;  // "best", "last", a file's name, a player's
    Replay run;
    World world;
    ReplayPlayback playback;  // its pauses are not the player's: it ticks when he does
    bool running = false;     // from the player's start to the end of its run

    bool operator==(const Ghost&) const = default;
};

struct Race {
    static constexpr size_t mostGhosts = 4;

    std::vector<Ghost> ghosts;
    bool begun = false;  // the player's first run has started

    bool on() const { return !ghosts.empty(); }
    // The start the player's runs begin at: the first ghost's.
    const RunStart& start() const { return ghosts.front().run.start; }
    // The day the player's runs belong to: the first ghost's when it is a day's run
    // that starts at its day's start, else 0.
    uint32_t day() const;

    // Adds a ghost; the reason it cannot, else "".
    std::string add(const std::string& name, const Replay& run);
    // The player's run starts: every ghost from its own start.
    void begin();
    // The player's world has ticked: every ghost still running ticks once; a ghost
    // whose run has ended, or that goes astray, leaves.
    void tick();

    bool operator==(const Race&) const = default;
};
