#include "game/music.h"

#include "game/platform.h"
#include "game/state.h"

#include <mikmod.h>
#include <cstdio>
#include <cstdlib>

void musicSetup() {
    MikMod_RegisterAllDrivers();
    MikMod_RegisterAllLoaders();
    md_mode |= DMODE_SOFT_MUSIC;
    if (MikMod_Init("") != 0) {
        std::fprintf(stderr, "Could not initialize sound, reason: %s\n", MikMod_strerror(MikMod_errno));
        std::exit(1);
    }
    musicModule = Player_Load(musicFile, 64, 0);
    if (!musicModule) {
        std::fprintf(stderr, "Could not load module, reason: %s\n", MikMod_strerror(MikMod_errno));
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
    Player_Stop();
    Player_Free(musicModule);
    MikMod_Exit();
}

void musicStartAction() {
    if (!platform.musicActive()) platform.musicStart();
}

void musicStopAction() {
    if (platform.musicActive()) platform.musicStop();
}

void musicJumpToPlay() { platform.musicSetPosition(0); }
