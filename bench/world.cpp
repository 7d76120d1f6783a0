#include "world.h"

#include "fake_platform.h"
#include "game/loop.h"
#include "game/objects.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void startWorld() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // data/ is read relative to the working directory.
    if (chdir(SNOWTREK_SOURCE_DIR) != 0) std::perror(SNOWTREK_SOURCE_DIR);
    // The loader names every checked file on stdout: keep it out of the results.
    std::fflush(stdout);
    const int saved = dup(1);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    startHeadlessGame();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

Session& benchGame() {
    static Session game;
    return game;
}

Session& setUpPlay(int count) {
    startWorld();
    Session& g = benchGame();
    g = Session();
    g.screenState = play;
    g.messageTimer = 0;
    g.playerX = 140;
    g.score = 1200;
    g.misses = 2;
    g.spawnCountdown = g.spawnInterval = 100;
    // Rows 40..150 keep them in the sky, above the skier's catch box and the snow.
    for (int k = 0; k < count; k++) {
        Present p(int16_t(20 + 24 * k), int16_t(40 + (k * 37) % 110), g.random);
        p.pitch = int16_t(k * 53 % 628);
        p.yaw = int16_t(k * 97 % 628);
        g.presents.push_back(p);
    }
    return g;
}
