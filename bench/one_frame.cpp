// snowtrek-one-frame [frame|drawing|tick|ghosts]: composes one play frame with
// twelve presents, or runs one tick of that play, or does what four ghosts add
// to a frame of a race (each ghost's world, that play, ticks once and its
// skier is drawn faint over the frame), for an instruction count of just that:
// callgrind (bench/frame_count.sh) counts between the two toggles, the qemu-arm
// plugin (bench/arm_count.sh) between countBegin and countEnd. A frame or tick
// before warms SDL, the caches and the library calls up; as in the tick benchmark,
// the presents are put back after it. With "drawing", the frame is not handed to SDL.
#include "world.h"

#include "game/frame.h"
#include "game/loop.h"
#include "game/tick.h"

#include <cstring>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

extern "C" {
// Kept as calls the plugin sees: nothing is inlined and nothing is left out.
__attribute__((noinline)) void countBegin() { asm volatile(""); }
__attribute__((noinline)) void countEnd() { asm volatile(""); }
}

// Four ghosts whose worlds are the benchmark's play, each with a run of
// steering ahead of it that is played as a race plays it.
static Race fourGhosts(const World& play) {
    Race race;
    race.ghosts.resize(Race::mostGhosts);
    for (Ghost& g : race.ghosts) {
        g.run.steer.assign(10, 1);
        g.world = play;
    }
    for (Ghost& g : race.ghosts) {
        g.playback.replay = &g.run;
        g.playback.heedPauses = false;
        g.running = true;
    }
    return race;
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "frame";
    const bool tick = std::strcmp(mode, "tick") == 0, ghosts = std::strcmp(mode, "ghosts") == 0;
    Session& game = setUpPlay(12);
    const bool show = std::strcmp(mode, "drawing") != 0;
    Race race = fourGhosts(game);
    const auto once = [&] {
        if (tick) {
            runTick(game, game.steer);
            return;
        }
        if (ghosts) {
            race.tick();
            drawGhosts(race, *screen);
            return;
        }
        composeFrame(game, *screen);
        if (show) screen->update();
    };
    const std::vector<Present> presents = game.presents;
    once();
    game.presents = presents;
    game.spawnCountdown = 100;
    CALLGRIND_TOGGLE_COLLECT;
    countBegin();
    once();
    countEnd();
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
}
