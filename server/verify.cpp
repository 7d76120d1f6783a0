#include "verdict.h"

#include "game/daily.h"
#include "replay/file.h"
#include "tables.h"
#include "replay/playback.h"

#include <memory>

namespace {

// The bytes that make a run what it is: its start and the inputs of its ticks,
// as the file's body holds them before compression (so they do not depend on
// the zlib that packed the file), less what cannot change what it plays to (the
// pauses between ticks) and what it is checked against (the state hashes, the
// claimed result). Two files of one run give the same bytes.
std::string inputsOf(const Replay& r) {
    Replay key = r;
    key.events.clear();
    key.checkpoints.clear();
    key.score = key.misses = 0;
    key.ending = Replay::quit;
    // The same inputs under other rules are another run.
    const std::vector<uint8_t> bytes = replayBody(key);
    return std::to_string(r.rules) + ":" + std::string(bytes.begin(), bytes.end());
}

Verdict refused(std::string reason) {
    Verdict v;
    v.reason = std::move(reason);
    return v;
}

// How many ticks are played between two looks at the CPU clock.
constexpr uint32_t ticksPerLook = 1000;

}  // namespace

Verdict verifyRun(std::string_view file, const Budget& budget) {
    Replay r;
    std::string trouble = readReplay(reinterpret_cast<const uint8_t*>(file.data()), file.size(), r);
    if (!trouble.empty()) return refused(trouble);
    if (r.ticks() > budget.maxTicks)
        return refused("the run is longer than " + std::to_string(budget.maxTicks) + " ticks, the most a run may have");
    // A day's run is ranked against that day's other runs: all of them start
    // where the day starts, or the table compares different slopes.
    if (r.day != 0 && !isDailyStart(r.start, r.day))
        return refused("a run of " + dayShown(r.day) + " that does not start at that day's start");

    // A world of this verification's own, played through every checkpoint.
    const auto game = std::make_unique<World>();
    ReplayPlayback playback;
    const double cpuStart = threadCpuSeconds();
    bool ok = playback.begin(*game, r);
    while (ok && !playback.done()) {
        ok = playback.step(*game);
        if (ok && playback.played % ticksPerLook == 0 && threadCpuSeconds() - cpuStart > budget.cpuSeconds)
            return refused("the run took more CPU time to play than a run may");
    }
    if (ok) ok = playback.finish(*game);
    if (!ok) return refused(playback.trouble);

    Verdict v;
    v.ok = true;
    v.rules = r.rules;
    v.score = game->score;
    v.misses = game->misses;
    v.ticks = r.ticks();
    v.day = r.day;
    v.inputs = inputsOf(r);
    return v;
}
