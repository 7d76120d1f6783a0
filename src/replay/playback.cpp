/*
 * Drives a ReplayPlayback through a run. begin resets it and checks the rebuilt start's hash, each
 * step applies the events due and plays one tick with its hash checks, and finish applies the last
 * events and compares the outcome.
 */
#include "replay/playback.h"

#include "game/statehash.h"
#include "game/tick.h"

#include <memory>

namespace {

void applyEvents(ReplayPlayback& p, uint32_t beforeTick) {
    const std::vector<RunEvent>& events = p.replay->events;
    // A pause key toggles the pause; any other kind leaves the run paused.
    for (; p.nextEvent < events.size() && events[p.nextEvent].tick <= beforeTick; p.nextEvent++)
        p.paused = events[p.nextEvent].kind == RunEvent::pauseKey ? !p.paused : true;
}

bool fail(ReplayPlayback& p, const std::string& what) {
    p.trouble = what;
    return false;
}

}  // namespace

bool ReplayPlayback::begin(World& g, const Replay& r) {
    replay = &r;
    played = 0;
    nextEvent = 0;
    paused = r.start.paused;
    trouble.clear();
    rebuildStart(g, r.start);
    if (stateHash(g) != r.start.hash) return fail(*this, "its start is not one this game reaches");
    return true;
}

bool ReplayPlayback::step(World& g) {
    applyEvents(*this, played);
    // A verified run may not tick while paused; a ghost ignores pauses.
    if (paused && heedPauses) return fail(*this, "a tick while paused, at tick " + std::to_string(played + 1));
    runTick(g, replay->steer[played]);
    played++;
    // With checkpointTicks k, tick k is checked against checkpoints[0] and tick 2k against
    // checkpoints[1]; the last tick is also checked against the last hash.
    const bool checkpoint = played % Replay::checkpointTicks == 0;
    if ((checkpoint && stateHash(g) != replay->checkpoints[played / Replay::checkpointTicks - 1]) ||
        (done() && stateHash(g) != replay->checkpoints.back()))
        return fail(*this, "differs from its recording by tick " + std::to_string(played));
    if (g.gameOver && !done()) return fail(*this, "GAME OVER at tick " + std::to_string(played) + ", before its end");
    return true;
}

bool ReplayPlayback::finish(World& g) {
    applyEvents(*this, played);
    // A run of no ticks never stepped, so its one hash is checked here.
    if (played == 0 && stateHash(g) != replay->checkpoints.back())
        return fail(*this, "differs from its recording at its end");
    if (g.score != replay->score || g.misses != replay->misses)
        return fail(*this, "ends with score " + std::to_string(g.score) + " and " + std::to_string(g.misses) +
                               " misses, recorded " + std::to_string(replay->score) + " and " +
                               std::to_string(replay->misses));
    if (g.gameOver != (replay->ending == Replay::gameOver))
        return fail(*this, g.gameOver ? "ends in GAME OVER, recorded as quit" : "recorded as GAME OVER, but plays on");
    return true;
}

std::string verifyReplay(const Replay& r) {
    const auto world = std::make_unique<World>();
    ReplayPlayback p;
    if (!p.begin(*world, r)) return p.trouble;
    // done() comes first, because step reads steer[played] and must not go past the last tick.
    while (!p.done())
        if (!p.step(*world)) return p.trouble;
    p.finish(*world);
    return p.trouble;
}
