/*
 * Checks a replay by playing it: begin rebuilds the start and compares its hash, step plays one
 * tick, and finish checks the ending; verifyReplay drives all three on a fresh game. The replay
 * must outlive the playback, since only its address is kept, and played indexes both steer and
 * checkpoints.
 */
#include "game/replayplay.h"

#include "game/replaystart.h"
#include "game/statehash.h"
#include "game/tick.h"

#include <memory>

namespace {

// Events must come sorted by tick, because the walk stops at the first later one. A pause key
// toggles the pause, and losing focus always pauses.
void applyEvents(ReplayPlayback& p, Game& g, uint32_t beforeTick) {
    const std::vector<ReplayEvent>& events = p.replay->events;
    for (; p.nextEvent < events.size() && events[p.nextEvent].tick <= beforeTick; p.nextEvent++)
        g.paused = events[p.nextEvent].kind == ReplayEvent::pauseKey ? !g.paused : true;
}

bool fail(ReplayPlayback& p, const std::string& what) {
    p.trouble = what;
    return false;
}

}  // namespace

bool ReplayPlayback::begin(Game& g, const Replay& r) {
    replay = &r;
    played = 0;
    nextEvent = 0;
    trouble.clear();
    rebuildStart(g, r.start);
    if (stateHash(g) != r.start.hash) return fail(*this, "its start is not one this game reaches");
    return true;
}

bool ReplayPlayback::step(Game& g) {
    applyEvents(*this, g, played);
    // Events stamped played apply before tick played+1, and a game that is still paused then never
    // ticks.
    if (g.paused) return fail(*this, "a tick while paused, at tick " + std::to_string(played + 1));
    g.steer = replay->steer[played];
    runTick(g);
    played++;
    const bool checkpoint = played % Replay::checkpointTicks == 0;
    // After tick 40, played is 40, so the hash is checked against checkpoints[1]; the last tick is
    // also checked against the final hash.
    if ((checkpoint && stateHash(g) != replay->checkpoints[played / Replay::checkpointTicks - 1]) ||
        (done() && stateHash(g) != replay->checkpoints.back()))
        return fail(*this, "differs from its recording by tick " + std::to_string(played));
    if (g.gameOver && !done()) return fail(*this, "GAME OVER at tick " + std::to_string(played) + ", before its end");
    return true;
}

bool ReplayPlayback::finish(Game& g) {
    applyEvents(*this, g, played);
    // With no ticks, step never compared the final hash, so the comparison is made here.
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
    const auto game = std::make_unique<Game>();
    ReplayPlayback p;
    if (!p.begin(*game, r)) return p.trouble;
    while (!p.done())
        if (!p.step(*game)) return p.trouble;
    p.finish(*game);
    return p.trouble;
}
