#include "game/loop.h"

#include "game/controls.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/platform.h"
#include "game/recorder.h"
#include "game/state.h"
#include "game/status.h"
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
    backendIgnoreJoystickEvents();
    prepareObjects();
    musicStart();
    joystick = platform.joystickOpen(0);
    loadBestScore();
    quitRequested = false;
}

void handleEvent(const InputEvent& event) {
    switch (event.type) {
    case InputEvent::keyUp:
        if (event.key == keyBackspace) quitRequested = true;
        break;
    case InputEvent::quit:
        quitRequested = true;
        break;
    case InputEvent::keyDown:
        if (event.key == keyP) {
            paused = !paused;
            recorder.event(ReplayEvent::pauseKey);
        }
        break;
    case InputEvent::focusLost:
        // The player went elsewhere: the game waits for them, and they resume it.
        paused = true;
        recorder.event(ReplayEvent::focusLost);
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
    InputEvent event;
    while (platform.pollEvent(&event)) handleEvent(event);
    statusStep();
}

void shutDown() {
    keepScore();   // a game left before its end counts too
    recorder.finish(Replay::quit);
    statusStep();  // and shows, where the page outlives the game
    if (joystick) platform.joystickClose(joystick);
    musicShutdown();
}
