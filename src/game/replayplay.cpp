#include "game/replayplay.h"

#include "game/replaystart.h"
#include "game/state.h"
#include "game/statehash.h"
#include "game/tick.h"

namespace {

void applyEvents(ReplayPlayback& p, uint32_t beforeTick) {
    const std::vector<ReplayEvent>& events = p.replay->events;
    for (; p.nextEvent < events.size() && events[p.nextEvent].tick <= beforeTick; p.nextEvent++)
        paused = events[p.nextEvent].kind == ReplayEvent::pauseKey ? !paused : true;
}

bool fail(ReplayPlayback& p, const std::string& what) {
    p.trouble = what;
    return false;
}

}  // namespace

bool ReplayPlayback::begin(const Replay& r) {
    replay = &r;
    played = 0;
    nextEvent = 0;
    trouble.clear();
    rebuildStart(r.start);
    if (stateHash() != r.start.hash) return fail(*this, "its start is not one this game reaches");
    return true;
}

bool ReplayPlayback::step() {
    applyEvents(*this, played);
    if (paused) return fail(*this, "a tick while paused, at tick " + std::to_string(played + 1));
    steer = replay->steer[played];
    runTick();
    played++;
    const bool checkpoint = played % Replay::checkpointTicks == 0;
    if ((checkpoint && stateHash() != replay->checkpoints[played / Replay::checkpointTicks - 1]) ||
        (done() && stateHash() != replay->checkpoints.back()))
        return fail(*this, "differs from its recording by tick " + std::to_string(played));
    if (gameOver && !done()) return fail(*this, "GAME OVER at tick " + std::to_string(played) + ", before its end");
    return true;
}

bool ReplayPlayback::finish() {
    applyEvents(*this, played);
    if (played == 0 && stateHash() != replay->checkpoints.back())
        return fail(*this, "differs from its recording at its end");
    if (score != replay->score || misses != replay->misses)
        return fail(*this, "ends with score " + std::to_string(score) + " and " + std::to_string(misses) +
                               " misses, recorded " + std::to_string(replay->score) + " and " +
                               std::to_string(replay->misses));
    if (gameOver != (replay->ending == Replay::gameOver))
        return fail(*this, gameOver ? "ends in GAME OVER, recorded as quit" : "recorded as GAME OVER, but plays on");
    return true;
}

std::string verifyReplay(const Replay& r) {
    ReplayPlayback p;
    if (!p.begin(r)) return p.trouble;
    while (!p.done())
        if (!p.step()) return p.trouble;
    p.finish();
    return p.trouble;
}
