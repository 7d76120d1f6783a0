#include "game/music.h"

#include "game/platform.h"

#include <mikmod.h>
#include <cstdio>
#include <cstdlib>
#include <string>

MODULE* musicModule = nullptr;

void musicSetup() {
    // Without a sound device the music is mixed all the same and goes nowhere,
    // so the game plays as it would with sound, silently.
    if (!platform.musicInit()) {
        const std::string reason = platform.musicError();
        if (!platform.musicInitSilent()) {
            std::fprintf(stderr, "Could not initialize sound, reason: %s\n", platform.musicError());
            std::exit(1);
        }
        std::fprintf(stderr, "snowtrek: no usable sound device, playing without sound (%s)\n", reason.c_str());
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
