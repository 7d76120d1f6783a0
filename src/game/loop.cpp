#include "game/loop.h"

#include "game/controls.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/platform.h"
#include "game/state.h"
#include "game/tick.h"
#include "gfx/tables.h"

Screen* screen = nullptr;
bool quitRequested = false;

void startUp() {
    buildTables();
    screen = new Screen(320, 240, 16);
    createObjects();
    musicSetup();
    // The controls refresh the pad themselves; its changes are not queued.
    SDL_JoystickEventState(SDL_IGNORE);
    prepareObjects();
    musicStart();
    joystick = SDL_JoystickOpen(0);
    quitRequested = false;
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_BACKSPACE) quitRequested = true;
        break;
    case SDL_QUIT:
        quitRequested = true;
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_p) paused = !paused;
        break;
    default:
        break;
    }
}

// Input read here acts on the ticks of later passes.
void runPass() {
    runFrame();
    platform.pumpEvents();
    keyboardStep();
    padStep();
    SDL_Event event;
    while (platform.pollEvent(&event)) handleEvent(event);
}

void shutDown() {
    if (joystick) SDL_JoystickClose(joystick);
    musicShutdown();
}
