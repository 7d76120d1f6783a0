#include "game/platform.h"

#include "game/state.h"

#include <mikmod.h>

static bool realMusicActive() { return Player_Active() != 0; }
static void realMusicStart() { Player_Start(musicModule); }
static void realMusicSetPosition(int position) { Player_SetPosition(UWORD(position)); }

const Platform realPlatform = {
    backendTicks,          backendDelay,    backendPumpEvents, backendPollEvent,
    backendKeyState,       backendJoystickUpdate, backendJoystickButton, MikMod_Update,
    realMusicActive,       realMusicStart,  Player_Stop,       realMusicSetPosition,
};

Platform platform = realPlatform;
