#include "game/music.h"

#include "game/platform.h"

#include <mikmod.h>
#include <cstdio>
#include <cstdlib>

MODULE* musicModule = nullptr;

void musicSetup() {
    if (!platform.musicInit()) {
        std::fprintf(stderr, "Could not initialize sound, reason: %s\n", platform.musicError());
        std::exit(1);
    }
    musicModule = platform.musicLoad(musicFile);
    if (!musicModule) {
        std::fprintf(stderr, "Could not load module, reason: %s\n", platform.musicError());
        std::exit(1);
    }
}

void musicStart() {
    // With loop set, the module's own backward jumps keep each tune going forever.
    musicModule->loop = 1;
    platform.musicStart();
    platform.musicSetPosition(titleSongPosition);
}

void musicShutdown() {
    platform.musicStop();
    platform.musicFree();
    platform.musicExit();
}

void musicStartAction() {
    if (!platform.musicActive()) platform.musicStart();
}

void musicStopAction() {
    if (platform.musicActive()) platform.musicStop();
}

void musicJumpToPlay() { platform.musicSetPosition(0); }
