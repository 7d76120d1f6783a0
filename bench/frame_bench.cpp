// A whole frame and a whole tick, beside the floor no frame can beat: copying
// one 320 x 240 x 16-bit picture with memcpy.
#include "world.h"

#include "game/frame.h"
#include "game/loop.h"
#include "game/tick.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int framePixels = 320 * 240;

// A frame drawn and shown, as every pass of the game that has a tick due.
void BM_ComposeFrame(benchmark::State& state) {
    const Session& game = setUpPlay(int(state.range(0)));
    for (auto _ : state) {
        composeFrame(game, *screen);
        screen->update();
        benchmark::ClobberMemory();
    }
}

// The same frame not handed to SDL: the game's drawing alone.
void BM_ComposeFrameDrawing(benchmark::State& state) {
    const Session& game = setUpPlay(int(state.range(0)));
    for (auto _ : state) {
        composeFrame(game, *screen);
        benchmark::ClobberMemory();
    }
}

// What showing the finished frame costs on its own (part of every shown frame).
void BM_ScreenUpdate(benchmark::State& state) {
    startWorld();
    for (auto _ : state) screen->update();
}

void BM_FrameMemcpy(benchmark::State& state) {
    static std::vector<uint16_t> from(framePixels, 0x1234), to(framePixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), framePixels * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
}

// The twelve presents are put back before every tick, so each one falls the
// same single row and none lands; the release countdown never runs out.
void BM_RunTick(benchmark::State& state) {
    Session& game = setUpPlay(12);
    const std::vector<Present> start = game.presents;
    for (auto _ : state) {
        game.presents = start;
        game.spawnCountdown = 100;
        runTick(game, game.steer);
        benchmark::ClobberMemory();
    }
}

void BM_TerrainStep(benchmark::State& state) {
    startWorld();
    Terrain terrain = Terrain::prepared();
    for (auto _ : state) {
        terrain.step();
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_ComposeFrame)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeFrameDrawing)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainStep)->Unit(benchmark::kMicrosecond);
