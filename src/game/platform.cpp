#include "game/platform.h"

#include "game/state.h"

#include <mikmod.h>

static const uint8_t* realKeyState() { return SDL_GetKeyState(nullptr); }
static int realJoystickButton(SDL_Joystick* stick, int button) {
    return SDL_JoystickGetButton(stick, button);
}
static bool realMusicActive() { return Player_Active() != 0; }
static void realMusicStart() { Player_Start(musicModule); }
static void realMusicSetPosition(int position) { Player_SetPosition(UWORD(position)); }

const Platform realPlatform = {
    SDL_GetTicks,    SDL_Delay,         SDL_PumpEvents,     SDL_PollEvent,
    realKeyState,    SDL_JoystickUpdate, realJoystickButton, MikMod_Update,
    realMusicActive, realMusicStart,    Player_Stop,        realMusicSetPosition,
};

Platform platform = realPlatform;
