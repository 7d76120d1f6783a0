#include "game/run.h"

#include "game/randomjump.h"
#include "game/statehash.h"
#include "game/tick.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The last tick stood the skier at his place after steering; the slope then
// moved him by 0, -1, +1 or -3. Any place that stands him as he stands now will do.
int16_t standingPlace(const World& w) {
    for (int pulled : {0, int(steepPull), -int(glidePull), int(steepPushCost)}) {
        const int x = w.playerX + pulled;
        if (x < leftmostStand || x > rightmostStand) continue;
        const Stance there = stanceAt(w.terrain, int16_t(x));
        if (there.playerY == w.playerY && there.parallaxY == w.parallaxY && uint16_t(there.skiFrame) == w.frames.skis)
            return int16_t(x);
    }
    return w.playerX;
}

}  // namespace

RunStart RunStart::of(const World& w, bool paused) {
    RunStart s;
    s.tick = w.tickCount;
    s.draws = w.random.draws;
    s.standX = standingPlace(w);
    s.paused = paused;
    s.carried = w;
    s.hash = stateHash(w);
    return s;
}

void rebuildStart(World& w, const RunStart& s) {
    w.startNewGame();
    w.screenState = play;
    w.tickCount = s.tick;
    w.random = randomAfter(s.draws);
    // The strip is the last 320 columns the terrain grew.
    w.terrain.phase = s.tick;
    for (int i = 0; i < terrainWidth; i++) w.terrain.step();

    // What steps every tick, every second or every third since the program started.
    const uint32_t t = s.tick;
    w.horizonScroll1 = uint16_t(0 - t / 3);
    w.horizonScroll2 = uint16_t(0 - t / 2);
    w.horizonScroll3 = uint16_t(0 - t);
    w.frames.santa = uint16_t(t / 2 % santaFrames);
    w.frames.nose = uint16_t(t / 2 % noseFrames);
    w.frames.player = uint16_t(t / 2 % playerFrames);
    w.frames.puff = uint16_t(t / 2 % puffFrames);
    w.frames.zzz = uint16_t(t / 3 % zzzFrames);
    // The first message's ticks, then messageTicks from every messageEvery-th tick;
    // a tick counts down before it may start a new one.
    w.messageTimer = uint16_t(t < messageEvery ? firstMessageTicks - std::min<uint32_t>(t, firstMessageTicks)
                                               : messageTicks - std::min<uint32_t>(t % messageEvery, messageTicks));

    static_cast<Carried&>(w) = s.carried;
    takeStance(w, stanceAt(w.terrain, s.standX));
}

void RunRecording::start(const World& world, bool paused) {
    if (!on) return;
    run = Run{};
    run.start = RunStart::of(world, paused);
    startedAt = int64_t(std::time(nullptr));
    playing = true;
}

void RunRecording::tick(const World& world, int8_t steer) {
    if (!playing) return;
    if (run.ticks() == Run::largestTicks) {
        std::fprintf(stderr, "snowtrek: this run is longer than a replay holds (two hours); it is not kept\n");
        playing = false;
        return;
    }
    run.steer.push_back(steer);
    if (run.ticks() % Run::checkpointTicks == 0) run.checkpoints.push_back(stateHash(world));
}

void RunRecording::event(RunEvent::Kind kind) {
    if (!playing) return;
    if (run.events.size() == Run::largestEvents) {
        std::fprintf(stderr, "snowtrek: this run paused more often than a replay holds; it is not kept\n");
        playing = false;
        return;
    }
    run.events.push_back({run.ticks(), kind});
}

void RunRecording::finish(const World& world, Run::Ending ending, int32_t bestScore) {
    if (!playing) return;
    playing = false;
    run.checkpoints.push_back(stateHash(world));
    run.score = world.score;
    run.misses = world.misses;
    run.ending = ending;
    // The best run is the one that made the best score, or equalled it last.
    ended = EndedRun{std::move(run), world.score > 0 && world.score >= bestScore, startedAt, day};
}
