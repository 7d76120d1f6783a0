/*
 * Records one run: start resets the replay and takes its header and start state, tick appends the
 * steering and the periodic hashes, event stamps the pauses, and finish closes the run and hands
 * its bytes to the platform. Calls before start or after finish return at once.
 */
#include "game/recorder.h"

#include "buildidentity.h"
#include "game/platform.h"
#include "game/replaystart.h"
#include "game/statehash.h"
#include "game/tick.h"

#include <cstdio>
#include <ctime>

thread_local Recorder recorder;

void Recorder::start(const Game& game) {
    if (!enabled) return;
    run = Replay{};
    run.gameVersion = buildGameVersion;
    run.dataHash = buildDataHash;
    run.tickMs = uint16_t(tickMs);
    run.date = int64_t(std::time(nullptr));
    run.start = captureStart(game);
    recording = true;
}

void Recorder::tick(const Game& game) {
    if (!recording) return;
    // The limit is checked before the push, so an overlong run is dropped, not cut short.
    if (run.ticks() == Replay::largestTicks) {
        std::fprintf(stderr, "snowtrek: this run is longer than a replay holds (two hours); it is not kept\n");
        recording = false;
        return;
    }
    run.steer.push_back(int8_t(game.steer));
    // Steering goes in first, so ticks() counts this tick: the hashes follow ticks 20, 40, and so
    // on.
    if (run.ticks() % Replay::checkpointTicks == 0) run.checkpoints.push_back(stateHash(game));
    if (game.gameOver) finish(game, Replay::gameOver);
}

void Recorder::event(ReplayEvent::Kind kind) {
    if (!recording) return;
    if (run.events.size() == Replay::largestEvents) {
        std::fprintf(stderr, "snowtrek: this run paused more often than a replay holds; it is not kept\n");
        recording = false;
        return;
    }
    // A pause between ticks 3 and 4 is stamped 3, and playback applies it before tick 4.
    run.events.push_back({run.ticks(), kind});
}

void Recorder::finish(const Game& game, Replay::Ending ending) {
    if (!recording) return;
    recording = false;
    run.checkpoints.push_back(stateHash(game));
    run.score = game.score;
    run.misses = game.misses;
    run.ending = ending;
    const std::vector<uint8_t> bytes = writeReplay(run);
    platform.keepRun("last", bytes, run.score);
    // The best run is the one that made the best score, or equalled it last.
    if (game.score > 0 && game.score >= game.bestScore) platform.keepRun("best", bytes, run.score);
}
