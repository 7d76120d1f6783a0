/*
 * Makes replay files for the server tests from random play. `record` runs the real game headless
 * once and keeps the run it recorded as `seed`. `make` then plays from that seed's start with
 * steering drawn from a generator seeded by the run number, so the same number always gives the
 * same run. `ofDay` swaps in a day's start. `record` has to succeed before `make` or `ofDay` are
 * useful, since both build on `seed`'s start and header.
 */
#include "randomrun.h"

#include "game/daily.h"
#include "game/run.h"
#include "game/statehash.h"
#include "game/tick.h"
#include "gfx/tables.h"

#include <cstdlib>
#include <memory>
#include <random>

std::string RandomRuns::record(const std::string& dir) {
    buildTables();
    // From the repository, where the game finds data/, with no display or sound.
    const std::string command = std::string("cd ") + SNOWTREK_SOURCE_DIR +
                                " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + SNOWTREK_BINARY_DIR +
                                "/snowtrek-replay --runs " + dir + " tests/golden/replay.script >" + dir +
                                "/replay.out 2>&1";
    // A non-zero exit of the shell or the replay tool is reported with the log path; otherwise the
    // text `readReplayFile` returns is passed on.
    if (std::system(command.c_str()) != 0) return "snowtrek-replay failed: see " + dir + "/replay.out";
    return readReplayFile(dir + "/run1.snowtrek-replay", seed);
}

Replay RandomRuns::make(uint32_t n, uint32_t maxTicks) const {
    // Copying the seed keeps its header; only the recorded play is cleared.
    Replay r = seed;
    r.steer.clear();
    r.events.clear();
    r.checkpoints.clear();
    const auto game = std::make_unique<World>();
    rebuildStart(*game, r.start);
    // Seeding with `n` makes run `n` the same on every call.
    std::mt19937 random(n);
    int8_t steer = 0;
    while (r.ticks() < maxTicks && !game->gameOver) {
        // A change of direction every few ticks, as a player's hand makes them.
        if (random() % 8 == 0) steer = int8_t(int(random() % 3) - 1);
        runTick(*game, steer);
        r.steer.push_back(steer);
        if (r.ticks() % Replay::checkpointTicks == 0) r.checkpoints.push_back(stateHash(*game));
    }
    // The closing hash is added after the loop whatever the tick count.
    r.checkpoints.push_back(stateHash(*game));
    r.score = game->score;
    r.misses = game->misses;
    // A run stopped by `maxTicks` before GAME OVER is recorded as a quit.
    r.ending = game->gameOver ? Replay::gameOver : Replay::quit;
    return r;
}

RandomRuns RandomRuns::ofDay(uint32_t day) const {
    RandomRuns daily = *this;
    daily.seed.start = dailyStart(day);
    daily.seed.day = day;
    return daily;
}

std::string fileOf(const Replay& r) {
    const std::vector<uint8_t> bytes = writeReplay(r);
    return std::string(bytes.begin(), bytes.end());
}
