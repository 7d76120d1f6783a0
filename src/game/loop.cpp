#include "game/loop.h"

#include "game/frame.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/platform.h"
#include "game/status.h"
#include "gfx/tables.h"

#include <vector>

Screen* screen = nullptr;

void startUp(Session& session) {
    buildTables();
    screen = new Screen(320, 240, 16);
    createObjects();
    musicSetup();
    // The controls refresh the pad themselves; its changes are not queued.
    backendIgnoreJoystickEvents();
    prepareObjects();
    musicStart();
    joystick = platform.joystickOpen(0);
    loadBestScore(session);
}

// Input read here acts on the ticks of later passes.
void runPass(Session& session, Screen& target) {
    framePass(session, target, platform.getTicks());
    handleInput(session);
}

void framePass(Session& session, Screen& target, uint32_t now) {
    if (!runFrame(session, now)) return;
    composeFrame(session, target);
    drawGhosts(session.race, target);
    target.update();
}

void handleInput(Session& session) {
    platform.pumpEvents();
    const Asked asked = readControls();
    std::vector<InputEvent> events;  // rarely any: a key pressed, the focus lost
    for (InputEvent event; platform.pollEvent(&event);) events.push_back(event);
    applyInput(session, asked, events);
}

void applyInput(Session& session, const Asked& asked, std::span<const InputEvent> events) {
    applyAsked(session, asked);
    for (const InputEvent& event : events) applyEvent(session, event);
    statusStep(session);
}

void endSession(Session& session) {
    keepScore(session);  // a game left before its end counts too
    session.recording.finish(session, Run::quit, session.bestScore);
    statusStep(session);  // and shows, where the page outlives the game
}

void shutDown() {
    if (joystick) platform.joystickClose(joystick);
    musicShutdown();
}
