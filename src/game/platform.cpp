/*
 * Fills the Platform table with the real calls: the backend's clock, input, pad and status
 * functions, and libmikmod wrapped to fit the table's signatures. The game calls through the
 * mutable platform, which starts as a copy of realPlatform.
 */
#include "game/platform.h"

#include "game/music.h"

#include <mikmod.h>

// libmikmod takes the first driver that finds its device, and falls to its
// silent driver when none does; that counts as failing here, so that the game
// says it plays silently whichever way it came to.
static bool realMusicInit() {
    MikMod_RegisterAllDrivers();
    MikMod_RegisterAllLoaders();
    // Set before MikMod_Init so that the driver opens with software music mixing.
    md_mode |= DMODE_SOFT_MUSIC;
    if (MikMod_Init("") != 0) return false;
    if (md_driver != &drv_nos) return true;
    // Undoing the silent start and setting the error lets musicError explain why musicInit
    // returned false.
    MikMod_Exit();
    MikMod_errno = MMERR_DETECTING_DEVICE;
    return false;
}
static bool realMusicInitSilent() {
    // The index is checked before init, so MikMod_Init runs only when a driver with the silent
    // driver's alias was found.
    md_device = UWORD(MikMod_DriverFromAlias(drv_nos.Alias));
    return md_device != 0 && MikMod_Init("") == 0;
}
static MODULE* realMusicLoad(const char* file) { return Player_Load(file, 64, 0); }
static const char* realMusicError() { return MikMod_strerror(MikMod_errno); }
static bool realMusicActive() { return Player_Active() != 0; }
// Start and free act on musicModule from game/music.h, whatever module it holds at the time of the
// call.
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
    .musicInitSilent = realMusicInitSilent,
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
    .keptRun = backendKeptRun,
};

// Replacing fields here leaves realPlatform intact, so assigning realPlatform back restores the
// real calls.
Platform platform = realPlatform;
