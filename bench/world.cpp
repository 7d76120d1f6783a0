#include "world.h"

#include "fake_platform.h"
#include "game/loop.h"
#include "game/objects.h"
#include "game/presents.h"
#include "game/state.h"
#include "game/terrain.h"

#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

bool showFrames = true;

// Stands in for SDL's own, which it calls unless showFrames is off, so that a
// benchmark can time composeFrame with and without handing the frame to SDL.
extern "C" void SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using Update = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    static const Update sdl = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    if (showFrames) sdl(surface, x, y, w, h);
}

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

void setUpPlay(int count) {
    startWorld();
    screenState = 0;
    gameOver = false;
    paused = false;
    messageTimer = gotItTimer = missedTimer = 0;
    playerX = 140;
    steer = 0;
    score = 1200;
    misses = 2;
    spawnCountdown = spawnInterval = 100;
    PresentList.clear();
    // Rows 40..150 keep them in the sky, above the skier's catch box and the snow.
    for (int k = 0; k < count; k++) {
        Present p(int16_t(20 + 24 * k), int16_t(40 + (k * 37) % 110));
        p.pitch = int16_t(k * 53 % 628);
        p.yaw = int16_t(k * 97 % 628);
        PresentList.push_back(p);
    }
}
