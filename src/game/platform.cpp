#include "game/platform.h"

#include "game/music.h"

#include <mikmod.h>

static bool realMusicInit() {
    MikMod_RegisterAllDrivers();
    MikMod_RegisterAllLoaders();
    md_mode |= DMODE_SOFT_MUSIC;
    return MikMod_Init("") == 0;
}
static MODULE* realMusicLoad(const char* file) { return Player_Load(file, 64, 0); }
static const char* realMusicError() { return MikMod_strerror(MikMod_errno); }
static bool realMusicActive() { return Player_Active() != 0; }
static void realMusicStart() { Player_Start(musicModule); }
static void realMusicSetPosition(int position) { Player_SetPosition(UWORD(position)); }
static void realMusicFree() { Player_Free(musicModule); }

const Platform realPlatform = {
    .getTicks = backendTicks,
    .delay = backendDelay,
    .pumpEvents = backendPumpEvents,
    .pollEvent = backendPollEvent,
    .keyState = backendKeyState,
    .joystickOpen = backendJoystickOpen,
    .joystickClose = backendJoystickClose,
    .joystickUpdate = backendJoystickUpdate,
    .joystickButton = backendJoystickButton,
    .musicInit = realMusicInit,
    .musicLoad = realMusicLoad,
    .musicError = realMusicError,
    .musicUpdate = MikMod_Update,
    .musicActive = realMusicActive,
    .musicStart = realMusicStart,
    .musicStop = Player_Stop,
    .musicSetPosition = realMusicSetPosition,
    .musicFree = realMusicFree,
    .musicExit = MikMod_Exit,
    .showStatus = backendShowStatus,
    .loadBest = backendLoadBest,
    .saveBest = backendSaveBest,
    .keepRun = backendKeepRun,
};

Platform platform = realPlatform;
