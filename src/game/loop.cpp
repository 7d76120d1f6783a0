#include "game/loop.h"

#include "game/controls.h"
#include "game/frame.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/platform.h"
#include "game/recorder.h"
#include "game/status.h"
#include "game/tick.h"
#include "gfx/tables.h"

Screen* screen = nullptr;

void startUp(Game& game) {
    buildTables();
    screen = new Screen(320, 240, 16);
    createObjects();
    musicSetup();
    // The controls refresh the pad themselves; its changes are not queued.
    backendIgnoreJoystickEvents();
    prepareObjects();
    musicStart();
    joystick = platform.joystickOpen(0);
    loadBestScore(game);
}

void handleEvent(Game& game, const InputEvent& event) {
    switch (event.type) {
    case InputEvent::keyUp:
        if (event.key == keyBackspace) game.quitRequested = true;
        break;
    case InputEvent::quit:
        game.quitRequested = true;
        break;
    case InputEvent::keyDown:
        if (event.key == keyP) {
            game.paused = !game.paused;
            recorder.event(ReplayEvent::pauseKey);
        }
        break;
    case InputEvent::focusLost:
        // The player went elsewhere: play waits for them, and they resume it.
        // The story and the credits lose nothing by going on.
        if (game.screenState == play) {
            game.paused = true;
            recorder.event(ReplayEvent::focusLost);
        }
        break;
    default:
        break;
    }
}

// Input read here acts on the ticks of later passes.
void runPass(Game& game, Screen& target) {
    if (runFrame(game)) {
        composeFrame(game, target);
        target.update();
    }
    handleInput(game);
}

void handleInput(Game& game) {
    platform.pumpEvents();
    keyboardStep(game);
    padStep(game);
    InputEvent event;
    while (platform.pollEvent(&event)) handleEvent(game, event);
    statusStep(game);
}

void shutDown(Game& game) {
    keepScore(game);   // a game left before its end counts too
    recorder.finish(game, Replay::quit);
    statusStep(game);  // and shows, where the page outlives the game
    if (joystick) platform.joystickClose(joystick);
    musicShutdown();
}
