// Replays checked headless, as `snowtrek --verify` does: the golden game's run
// (1087 ticks, 54 s of play) played back with every state hash checked, alone
// and with every frame drawn as well. bench/main.cpp sets them beside the run's
// own length in play.
#include "world.h"

#include "game/frame.h"
#include "game/loop.h"
#include "replay/playback.h"
#include "game/tick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const Replay& goldenRun() {
    static const Replay run = [] {
        Replay r;
        const std::string trouble =
            readReplayFile(std::string(SNOWTREK_SOURCE_DIR) + "/tests/replays/golden.1.snowtrek-replay", r);
        if (!trouble.empty() || !verifyReplay(r).empty()) std::abort();
        return r;
    }();
    return run;
}

void BM_VerifyReplay(benchmark::State& state) {
    const Replay& run = goldenRun();
    for (auto _ : state) benchmark::DoNotOptimize(verifyReplay(run));
    state.counters["ticks"] = run.ticks();
}

void BM_VerifyReplayDrawn(benchmark::State& state) {
    const Replay& run = goldenRun();
    const auto game = std::make_unique<Session>();
    for (auto _ : state) {
        ReplayPlayback p;
        p.begin(*game, run);
        while (!p.done() && p.step(*game)) composeFrame(*game, *screen);
        benchmark::DoNotOptimize(p.finish(*game));
    }
}

}  // namespace

double replayPlayMicroseconds() { return goldenRun().ticks() * double(tickMs) * 1000; }

BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerifyReplayDrawn)->Unit(benchmark::kMicrosecond);
